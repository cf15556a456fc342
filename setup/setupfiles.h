// The two files setup leaves in the current directory: YOURINFO.$$$ (account
// and dial-up details, for the launcher) and READER.$$$ (the newsreader
// command word, read by navmenu at start).
#pragma once

#include "boundedtext.h"
#include "exchange.h"

// The six answers of the questionnaire; every field starts empty. Typed
// fields hold at most 80 characters exactly as typed.
struct SetupAnswers {
    BoundedText<80> mailAddress;  // the full e-mail address
    BoundedText<80> installPath;  // where the package was unpacked, e.g. c:\ravlo
    BoundedText<80> userId;       // the user id on the host
    BoundedText<80> phoneNumber;  // the server's telephone number
    BoundedText<80> newsreader;   // "rn" or "trn"
    BoundedText<4> lineSettings;  // "8N1" or "7E1": data bits, parity, stop bits
};

// Writes YOURINFO.$$$ as five lines in the order of YourInfoLine (userId,
// mailAddress, phoneNumber, lineSettings, installPath), then READER.$$$ as the one line newsreader,
// each line ending in CR LF; nothing is quoted, escaped or padded. Each file replaces the old one
// whole, and only once it is complete. On return both are complete and closed; a failure ends the
// program with its run-time error and leaves each file either complete or as it was.
void writeSetupFiles(const SetupAnswers& answers);
