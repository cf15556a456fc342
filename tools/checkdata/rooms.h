// checkdata: the rooms and departments of sample.txt against what the menu's
// own loaders make of them, and CURROOM.$$$, run in the scratch directory.
#pragma once

#include <string_view>

namespace checkdata {

// The first line of sample.txt from `fromLine` on that contains `text`; 0
// when none does.
int firstContaining(std::string_view text, int fromLine = 1);

// Each room with a header: its name found first at its own header, its
// "+++", its departments and its use list.
void checkRooms();
// Every department a room lists, opened as the menu opens it.
void checkDepartments();
// CURROOM.$$$, when present, names a room.
void checkCurrentRoom();

}  // namespace checkdata
