// A file sent to the host over the dial-up line with ZMODEM: lrzsz's sz on
// the line (it types "rz" for the host's shell itself; on a telnet call
// through ravlo, which speaks telnet for it), its progress on the user's
// terminal, Ctrl-C or Ctrl-X five times cancelling within a second.
// The caller has the user's terminal raw (startUserTerminal).
#pragma once

#include "line/serialline.h"
#include "sessions/session.h"

// Sends `path`; Ran when the host's rz took it all, Failed with the reason
// (7E1 refused before anything is sent, sz missing, cancelled, failed).
Outcome sendZmodem(SerialLine& line, const char* path);
