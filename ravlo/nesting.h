// No menu inside the menu. RAVLO_SESSION reaches every program the menu
// runs on this host, but not a login that a telnet or ssh entry opens on
// this very host: that login's ravlo finds, in the user's state directory,
// the ravlo that is running such an entry, and stays out of the way.
#pragma once

#include <string_view>

// Whether entries are noted at all: only where commands run on this machine
// (the local shell); a login on another host is that host's.
void noteEntries(bool on);

// Before and after a command line runs on the host: notes `command` with
// ravlo's pid in the state directory (best effort: nothing fails for it).
void markRunning(std::string_view command);
void clearRunning();

// True, with one line in `text`, when a live ravlo of this user is running
// an entry that logs in (telnet, ssh, rlogin) to this very host (the other
// end of its connection is here too): this ravlo then runs under it.
bool insideRunningSession(char* text, int size);
