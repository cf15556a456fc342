#include "deptpane/deptpane.h"

#include <iterator>

#include "console.h"
#include "directory/grammar.h"
#include "directory/rooms.h"
#include "handoff/commandfile.h"
#include "screen.h"
#include "state.h"

namespace {

// The colour of each service word, in the order of kServiceWords.
constexpr int kServiceColors[] = {kLightBlue,  kLightCyan, kLightMagenta,
                                  kLightGreen, kWhite,     kMagenta};
static_assert(std::size(kServiceColors) == std::size(kServiceWords));

constexpr int kFirstRow = 14;  // deptRow of the first page line
constexpr int kLastRow = 23;

void updateSelection() {
    menu.deptSel = static_cast<std::int16_t>(menu.deptTop + menu.deptRow - (kFirstRow - 1));
}

// An empty list, or a cursor left below a list that shrank on disk, has no
// entry under it: the bar stays empty and ENTER does nothing.
bool hasSelection() { return menu.deptSel >= 1 && menu.deptSel <= menu.entryCount; }

void showSelectedOffer() {
    showOfferOnBar(hasSelection() ? menu.entries[menu.deptSel].offer.view() : std::string_view{});
}

void writeMarker(std::string_view marker) {
    setTextColor(kWhite);
    setBackColor(kBlack);
    moveTo(kMarkerColumn, menu.deptRow + 1);
    writeText(marker);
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

void openDepartment() {
    menu.savedDeptRow = menu.deptRow;
    menu.savedDeptTop = menu.deptTop;
    menu.deptName = menu.entries[menu.deptSel].label;
    loadDepartment();
    menu.deptRow = kFirstRow;
    menu.deptTop = 0;
}

void goBack() {
    loadRoom();
    menu.inDepartment = false;
    menu.deptTop = menu.savedDeptTop;
    menu.deptRow = menu.savedDeptRow;
}

[[noreturn]] void chooseEntry() {
    menu.deptName = menu.entries[menu.deptSel].label;
    menu.command = menu.deptName;
    handOff();
}

// Acts on one extended key; true when the pane must be drawn again.
bool actOnScanCode(int scan) {
    switch (scan) {
        case kScanDown:
            if (menu.deptRow < kLastRow && menu.deptSel < menu.entryCount) moveCursor(+1);
            return false;
        case kScanPageDown:
            if (hasNextPage(menu.deptTop, menu.entryCount)) {
                menu.deptTop = static_cast<std::int16_t>(menu.deptTop + kPageRows);
                menu.deptRow = kFirstRow;
            }
            return true;
        case kScanPageUp:
            if (menu.deptTop >= kPageRows) {
                menu.deptTop = static_cast<std::int16_t>(menu.deptTop - kPageRows);
                menu.deptRow = kFirstRow;
            }
            return true;
        case kScanLeft:
            if (menu.inDepartment) goBack();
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
                if (menu.inDepartment) chooseEntry();
                openDepartment();
                redraw = true;
            } else {
                leaveOnCommandLetter(key);
            }
        }
    }
}
