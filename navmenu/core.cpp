#include "core.h"

#include "console.h"
#include "deptpane/deptpane.h"
#include "directory/rooms.h"
#include "directory/topics.h"
#include "handoff/commandfile.h"
#include "linefile.h"
#include "newspane/newspane.h"
#include "plain/plain.h"
#include "screen.h"

namespace {

// Where every run starts, in either face: the room's departments on their
// first page, and its use list with the cursor on the first topic.
void startDepartments() {
    menu.deptFocus = false;
    menu.deptRow = 14;
    menu.deptTop = 0;
    loadRoom();
}

void startNews() {
    menu.inSubHierarchy = false;
    menu.newsTop = 0;
    menu.newsRow = 1;
    loadUseList();
}

// The same loads in the same order as the full screen, then the plain form.
[[noreturn]] void runPlainLines() {
    loadReader();
    startDepartments();
    startNews();
    runPlainMenu();
}

}  // namespace

void runMenu() {
    // What a run killed while handing off (or setup, while writing the
    // reader's name) left behind.
    removeStaleTemporaries({kCommandFileName, kReaderFileName});
    if (chosenConsoleFace() == ConsoleFace::kScreen) chooseConsoleFace(ConsoleFace::kScreenOrLines);
    startConsole(StartColours::kLightGreyOnBlack);
    if (showingLines()) runPlainLines();
    showCursor(false);  // the marker is the menu's cursor
    setWindow(1, 1, 80, 25);
    clearWindow();
    loadReader();  // before anything is drawn: a missing file ends on the cleared screen
    setBackColor(kBlack);
    setTextColor(kWhite);
    startDepartments();
    runDepartmentPane();
    drawDeptFrame();
    drawNewsFrame();
    startNews();
    runNewsPane();
}
