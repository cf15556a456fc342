// TEMPORARY stand-in until the directory library offers the room list
// (listRooms in navmenu/directory/roomlist.h): same call, a plain rule (a
// room header is the last line outside a room, not blank and not a grammar
// line, before its first department line). Goes when that lands.
#pragma once

#include "boundedtext.h"

struct RoomName {
    BoundedText<40> name;  // what CURROOM.$$$ must hold
    int line = 0;          // its header line
};
int listRooms(const char* fileName, RoomName* rooms, int capacity);
