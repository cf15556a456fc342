/*
 * Draws one page of the entries held in menu and turns keys into moves over them.
 * runDepartmentPane paints, then reads keys: a step within the page repaints only the marker and
 * the offer bar, while a page turn or a change of list goes round the outer loop for a full
 * repaint. deptSel is derived from deptTop and deptRow, so updateSelection must run after either
 * changes and before an entry is read.
 */
#include "deptpane/deptpane.h"

#include <iterator>

#include "console.h"
#include "deptpane/moves.h"
#include "directory/grammar.h"
#include "handoff/commandfile.h"
#include "screen.h"
#include "state.h"

namespace {

// The colour of each service word, in the order of kServiceWords.
constexpr int kServiceColors[] = {kLightBlue,  kLightCyan, kLightMagenta,
                                  kLightGreen, kWhite,     kMagenta};
// labelColor pairs the two tables by index, so a word added without its colour must not compile.
static_assert(std::size(kServiceColors) == std::size(kServiceWords));

constexpr int kFirstRow = kFirstDeptRow;
constexpr int kLastRow = kLastDeptRow;

void showSelectedOffer() {
    showOfferOnBar(hasSelection() ? menu.entries[menu.deptSel].offer.view() : std::string_view{});
}

// The screen row is deptRow + 1: deptRow 14 is drawn on row 15, where drawDepartmentPane puts the
// page's first entry.
void writeMarker(std::string_view marker) {
    setTextColor(kWhite);
    setBackColor(kBlack);
    moveTo(kMarkerColumn, menu.deptRow + 1);
    writeText(marker);
    if (marker[0] != ' ') setFocus(kItemColumn, menu.deptRow + 1);  // as in the news pane
}

void drawDepartmentPane() {
    clearArea(kPaneLeft, kDeptFrameTop + 1, kPaneRight, kDeptFrameBottom - 1);
    drawDeptFrame();
    updateSelection();
    if (menu.deptFocus) writeMarker("--->");
    showSelectedOffer();
    for (int k = 1; k <= kPageRows && menu.deptTop + k <= menu.entryCount; ++k) {
        const Entry& entry = menu.entries[menu.deptTop + k];
        moveTo(kItemColumn, kFirstRow + k);
        setTextColor(labelColor(entry.label));
        writeText(entry.label);
    }
    setTextColor(kWhite);
}

// The old marker is blanked first because writeMarker takes its row from deptRow; callers check
// the bounds.
void moveCursor(int by) {
    writeMarker("    ");
    menu.deptRow = static_cast<std::int16_t>(menu.deptRow + by);
    writeMarker("--->");
    updateSelection();
    showSelectedOffer();
}

void giveKeyboardBack() {
    menu.deptFocus = false;
    writeMarker("    ");
}

// Acts on one extended key; true when the pane must be drawn again.
bool actOnScanCode(int scan) {
    switch (scan) {
        case kScanDown:
            // The second test stops the cursor on a short page: with 3 entries, row 16 gives
            // deptSel 3 and Down does nothing.
            if (menu.deptRow < kLastRow && menu.deptSel < menu.entryCount) moveCursor(+1);
            return false;
        case kScanPageDown:
            nextDeptPage();
            return true;
        case kScanPageUp:
            previousDeptPage();
            return true;
        case kScanLeft:
            leaveDepartment();
            return true;
        default:
            return false;
    }
}

}  // namespace

int labelColor(std::string_view label) {
    for (size_t k = 0; k < std::size(kServiceWords); ++k)
        if (label.starts_with(kServiceWords[k])) return kServiceColors[k];
    return kLightRed;
}

void runDepartmentPane() {
    for (;;) {
        drawDepartmentPane();
        if (!menu.deptFocus) return;
        bool redraw = false;
        while (!redraw) {
            int key = readKey();
            if (key == kExtended) {
                int scan = readKey();
                updateSelection();
                // Up is handled here because on the first row it leaves the pane, which
                // actOnScanCode's redraw result cannot express.
                if (scan == kScanUp) {
                    if (menu.deptRow > kFirstRow) {
                        moveCursor(-1);
                        continue;
                    }
                    giveKeyboardBack();
                    return;
                }
                redraw = actOnScanCode(scan);
            } else if (key == kKeyTab) {
                giveKeyboardBack();
                return;
            } else if (key == kKeyEnter) {
                if (!hasSelection()) continue;
                // chooseEntry does not return, so openDepartment is reached only from the room's
                // list.
                if (menu.inDepartment) chooseEntry();
                openDepartment();
                redraw = true;
            } else {
                leaveOnCommandLetter(key);
            }
        }
    }
}
