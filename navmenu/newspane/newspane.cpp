/*
 * Draws the current page of the topic list and runs the key loop around it. Each pass of the outer
 * loop in runNewsPane draws the pane once; the inner loop then reads keys until one calls for a
 * fresh drawing. Moves within a page repaint only the marker and the description, while page
 * turns, level changes and a return from the department pane redraw everything.
 */
#include "newspane/newspane.h"

#include "console.h"
#include "deptpane/deptpane.h"
#include "directory/topics.h"
#include "handoff/commandfile.h"
#include "newspane/moves.h"
#include "newspane/selection.h"
#include "screen.h"
#include "state.h"

namespace {

// Topics count from 1: with newsTop 10 and newsRow 3 the cursor is on topic 13. On the screen that
// row lies one line lower, at newsRow + 1.
int topicUnderCursor() { return menu.newsTop + menu.newsRow; }

// The marker, and the terminal's cursor resting on the topic's first
// character, where a braille display then starts with its name.
void writeMarker(std::string_view marker) {
    moveTo(kMarkerColumn, menu.newsRow + 1);
    writeText(marker);
    if (marker[0] != ' ') setFocus(kItemColumn, menu.newsRow + 1);
}

void drawNewsPane() {
    clearArea(kPaneLeft, kNewsFrameTop + 1, kPaneRight, kNewsFrameBottom - 1);
    drawNewsFrame();
    writeMarker("--->");
    showTopicDescription(topicUnderCursor());
    char visible[kTopicWidth];
    // The strict comparison leaves out the end line: with topicCount 13 and newsTop 10, only
    // topics 11 and 12 are drawn.
    for (int i = 1; i <= kPageRows && menu.newsTop + i < menu.topicCount; ++i) {
        int length = visiblePart(topicLine(menu.newsTop + i), visible);
        char last = length > 0 ? visible[length - 1] : ' ';
        setTextColor(last == '/' ? kGreen : last == '*' ? kYellow : kWhite);
        moveTo(kItemColumn, i + 1);
        writeText({visible, static_cast<size_t>(length)});
        setTextColor(kWhite);
    }
}

// The old marker must be blanked before newsRow changes, since writeMarker takes its row from
// there. The callers check that the new row holds a topic.
void moveCursor(int by) {
    writeMarker("    ");
    menu.newsRow = static_cast<std::int16_t>(menu.newsRow + by);
    writeMarker("--->");
    showTopicDescription(topicUnderCursor());
}

void switchToDepartments() {
    menu.deptFocus = true;
    writeMarker("    ");
    runDepartmentPane();
    menu.deptFocus = false;
}

// Acts on one extended key; true when the pane must be drawn again.
bool actOnScanCode(int scan) {
    switch (scan) {
        case kScanUp:
            if (menu.newsRow > 1) moveCursor(-1);
            return false;
        case kScanDown:
            // Down on the page's last row or on the last topic goes to the departments, even when
            // another page follows; only PgDn turns the page.
            if (menu.newsRow < kPageRows && topicUnderCursor() < menu.topicCount - 1) {
                moveCursor(+1);
                return false;
            }
            switchToDepartments();
            return true;
        case kScanPageDown:
            nextNewsPage();
            return true;
        case kScanPageUp:
            previousNewsPage();
            return true;
        case kScanLeft:
            goBackALevel();
            return true;
        default:
            return false;
    }
}

}  // namespace

int visiblePart(std::string_view line, char* out) {
    int length = 0;
    for (char c : line) {
        // The ending character is kept, and drawNewsPane picks the colour by it: "comp.os/ text"
        // gives "comp.os/", shown in green.
        if (c != '\t') out[length++] = c;
        if (c == ' ' || c == '/' || c == '*') break;
    }
    return length;
}

void runNewsPane() {
    for (;;) {
        drawNewsPane();
        bool redraw = false;
        while (!redraw) {
            int key = readKey();
            if (key == kExtended) {
                redraw = actOnScanCode(readKey());
            } else if (key == kKeyEnter) {
                selectTopic();
                redraw = true;
            } else if (key == kKeyTab) {
                switchToDepartments();
                redraw = true;
            } else {
                // Comes back only when the key is no command letter; the pane is then unchanged
                // and needs no redraw.
                leaveOnCommandLetter(key);
            }
        }
    }
}
