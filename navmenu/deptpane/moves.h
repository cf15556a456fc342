// The department pane's moves over its entries, shared by the full screen
// and the plain lines: the selection, the page turns, opening and leaving a
// department and choosing a service. None draws.
#pragma once

// The first and last cursor rows (`menu.deptRow`) of a page.
inline constexpr int kFirstDeptRow = 14;
inline constexpr int kLastDeptRow = 23;

// `menu.deptSel` := the entry under the cursor.
void updateSelection();
// An empty list, or a cursor left below a list that shrank on disk, has no
// entry under it: the bar stays empty and ENTER does nothing.
bool hasSelection();

// PgDn and PgUp: the next or previous page, cursor on its first row;
// nothing past either end.
void nextDeptPage();
void previousDeptPage();

// ENTER on one of the room's departments: its entries, the page and row
// kept for going back.
void openDepartment();
// Left inside a department: the room's departments again, on the page and
// row the department was opened from. Nothing at the room's list.
void leaveDepartment();
// ENTER on a service: hands it off, ending the program.
[[noreturn]] void chooseEntry();
