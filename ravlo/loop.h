// The loop around navmenu: the current room into CURROOM.$$$, navmenu on the
// user's terminal, then what its TEMPFILE.$$$ asks for, and navmenu again,
// until the user logs out. Runs in the run directory (the current one).
#pragma once

#include "directory/roomlist.h"
#include "places.h"
#include "sessions/session.h"

inline constexpr int kRoomsMax = 200;  // rooms the main menu offers

// Returns when the user logs out; a lost connection ends ravlo (status 1)
// after saying so.
void runLauncher(const Session& session, const Places& places);

// What navmenu handed off.
struct HandOff {
    bool present = false;                // TEMPFILE.$$$ was there
    bool tooLong = false;                // line 1 holds more than kCommandMax characters
    char command[kCommandMax + 1] = {};  // line 1, up to its first CR, LF or NUL
    int length = 0;
    bool ftp = false;                  // an ftp command (isFtpCommand): line 2 says the login
    char offer[kCommandMax + 1] = {};  // line 2
    int offerLength = 0;
};

// Reads TEMPFILE.$$$ of the current directory. Only line 1 is a command, and
// only up to its first line end: an LF alone, a NUL or a CR each end it.
HandOff readHandOff();

// The room CURROOM.$$$ names, as an index into `rooms`; 0 when it is missing
// or names none of them.
int currentRoom(const RoomName* rooms, int count);
