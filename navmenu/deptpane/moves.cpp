/*
 * Changes the page, row and selection in menu, leaving the repaint to the caller.
 */
#include "deptpane/moves.h"

#include "directory/rooms.h"
#include "handoff/commandfile.h"
#include "screen.h"
#include "state.h"

// Entries count from 1: row 14 with deptTop 0 gives 14 + 0 - 13 = 1.
void updateSelection() {
    menu.deptSel = static_cast<std::int16_t>(menu.deptTop + menu.deptRow - (kFirstDeptRow - 1));
}

bool hasSelection() { return menu.deptSel >= 1 && menu.deptSel <= menu.entryCount; }

void nextDeptPage() {
    if (!hasNextPage(menu.deptTop, menu.entryCount)) return;
    menu.deptTop = static_cast<std::int16_t>(menu.deptTop + kPageRows);
    menu.deptRow = kFirstDeptRow;
}

void previousDeptPage() {
    if (menu.deptTop < kPageRows) return;
    menu.deptTop = static_cast<std::int16_t>(menu.deptTop - kPageRows);
    menu.deptRow = kFirstDeptRow;
}

// Needs a valid deptSel, which runDepartmentPane checks with hasSelection. Row and page are saved
// before they are reset, for leaveDepartment to restore.
void openDepartment() {
    menu.savedDeptRow = menu.deptRow;
    menu.savedDeptTop = menu.deptTop;
    menu.deptName = menu.entries[menu.deptSel].label;
    loadDepartment();
    menu.deptRow = kFirstDeptRow;
    menu.deptTop = 0;
}

void leaveDepartment() {
    if (!menu.inDepartment) return;
    loadRoom();
    menu.inDepartment = false;
    menu.deptTop = menu.savedDeptTop;
    menu.deptRow = menu.savedDeptRow;
}

// Needs a valid deptSel too.
void chooseEntry() {
    menu.deptName = menu.entries[menu.deptSel].label;
    menu.command = menu.deptName;
    handOff();
}
