// The department pane: the room's departments, or one department's service
// entries, in the lower frame.
#pragma once

#include <string_view>

// Draws the pane. With `menu.deptFocus` false it returns at once; otherwise
// it keeps the keyboard until TAB (or Up on the first page line) gives it
// back, which clears `deptFocus` and the marker. Choosing an entry or a
// command letter ends the program through the hand-off.
void runDepartmentPane();

// The colour of a label by its first letters (gopher, telnet, ftp, finger,
// mail, lynx), light red for any other.
int labelColor(std::string_view label);
