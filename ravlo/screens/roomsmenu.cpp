/*
 * Lists the rooms and two fixed lines after them, a page at a time, and returns what the user
 * picked without acting on it. Where the console shows plain lines the choice is typed at a
 * prompt; elsewhere keys move a marker over a drawn page. Both ways number the lines from 0, rooms
 * first, and share lineText and choiceAt, so a line's text and its result must change together.
 * The first line of the page shown, `top`, stays a multiple of kPageRows.
 */
#include "screens/roomsmenu.h"

#include <cstdio>

#include "console.h"
#include "screens/look.h"

namespace {

constexpr int kFrameTop = 1, kFrameBottom = 25;
constexpr int kFirstRow = 3, kPageRows = 18;  // rows 3-20 list, 22-23 the keys
// The column must stay that of kLookTextColumn in look.h, since the marker is drawn to the left of
// it.
constexpr int kTextColumn = 8, kTextWidth = 40;

// Lines of the list: the rooms, then "File Box" and "Log out".
int lineCount(int rooms) { return rooms + 2; }

std::string_view lineText(const RoomName* rooms, int count, int line) {
    // Any line past `count` reads as "Log out", so callers keep `line` below lineCount.
    return line < count    ? copyText(rooms[line].name, 2, kTextWidth)
           : line == count ? std::string_view("[F]  File Box")
                           : std::string_view("[Q]  Log out");
}

// ENTER on line `line`.
MainMenuChoice choiceAt(int count, int line) {
    if (line < count) return {MainChoice::Room, line};
    return {line == count ? MainChoice::FileBox : MainChoice::LogOut, 0};
}

void drawPage(const RoomName* rooms, int count, int top, int current) {
    drawLookFrame(kFrameTop, kFrameBottom, " MAIN MENU:");
    // The last page may be short: 22 lines with top 18 fill four rows. The frame has blacked the
    // screen, so nothing of a longer page stays below them.
    for (int row = 0; row < kPageRows && top + row < lineCount(count); ++row) {
        int line = top + row;
        std::string_view text = lineText(rooms, count, line);
        // Yellow needs a room line equal to `current`; when `current` is no room, no line is
        // yellow.
        int fore = line < count ? (line == current ? kYellow : kWhite) : kLightGrey;
        writeLookText(kTextColumn, kFirstRow + row, text, fore);
    }
    writeLookText(3, 22,
                  "\x18\x19 Select   PgDn/PgUp Page   [ENTER] Choose   \x1b/ESC Back to the menu",
                  kLightGrey);
    writeLookText(3, 23, "The room in yellow is the current one.", kLightGrey);
}

void sayPlainPage(const RoomName* rooms, int count, int top, int current) {
    char line[kPlainWidth + 1];
    // The page count rounds up: 22 lines give (22 + 17) / 18 = 2 pages, and top 18 is page 2.
    std::snprintf(line, sizeof line, "MAIN MENU, page %d of %d:", top / kPageRows + 1,
                  (lineCount(count) + kPageRows - 1) / kPageRows);
    sayPlainLine(line);
    for (int n = top; n < top + kPageRows && n < lineCount(count); ++n) {
        std::string_view text = lineText(rooms, count, n);
        // Numbers are shown from 1, one more than the line they stand for. The precision bounds
        // the text because a view need not end in a null.
        std::snprintf(line, sizeof line, "%2d. %.*s%s", n + 1, static_cast<int>(text.size()),
                      text.data(), n == current ? "  (the current room)" : "");
        sayPlainLine(line);
    }
}

// The plain lines: a number chooses, + and - page, f and q as on the
// screen, < or an empty line back to the menu.
MainMenuChoice runPlainRoomsMenu(const RoomName* rooms, int count, int current) {
    int lines = lineCount(count);
    // Opens on the page that holds the current room: room 20 gives 20 / 18 * 18 = 18. A `current`
    // outside the list opens the first page.
    int top = current >= 0 && current < count ? current / kPageRows * kPageRows : 0;
    sayPlainPage(rooms, count, top, current);
    for (;;) {
        char prompt[kPlainWidth + 1];
        std::snprintf(prompt, sizeof prompt, "Choose (1-%d, + - < f q): ", lines);
        writeText(prompt);
        BoundedText<80> typed = readPlainLine();
        int n = plainNumber(typed);
        if (typed.empty() || typed == "<") return {};
        if (typed == "f" || typed == "F") return {MainChoice::FileBox, 0};
        if (typed == "q" || typed == "Q") return {MainChoice::LogOut, 0};
        // Any line of the whole list may be typed, not just those of the page shown. Text that is
        // no number came back as 0 and fails the lower bound.
        if (n >= 1 && n <= lines) return choiceAt(count, n - 1);
        if (typed == "+" && top + kPageRows < lines) {
            top += kPageRows;
        } else if (typed == "-" && top >= kPageRows) {
            top -= kPageRows;
        } else {
            // A + or - that cannot page ends up here too; `continue` asks again without repeating
            // the page.
            sayPlainLine(typed == "+"   ? "This is the last page."
                         : typed == "-" ? "This is the first page."
                                        : "Type a number from the list, or < to go back.");
            continue;
        }
        sayPlainPage(rooms, count, top, current);
    }
}

}  // namespace

MainMenuChoice runRoomsMenu(const RoomName* rooms, int count, int current) {
    if (showingLines()) return runPlainRoomsMenu(rooms, count, current);
    showCursor(false);
    int lines = lineCount(count);
    int cursor = current >= 0 && current < count ? current : 0;
    int top = cursor / kPageRows * kPageRows;
    drawPage(rooms, count, top, current);
    for (;;) {
        // Drawn on each round, after any drawPage, because a new page wipes the marker with the
        // rest of the screen.
        drawLookMarker(kFirstRow + cursor - top, true);
        int key = readKey();
        // An extended key takes two reads, kExtended and then its scan code. Both must be taken
        // here, or the second would pass for a key of its own.
        int scan = key == kExtended ? readKey() : -1;
        int moved = cursor;
        if (scan == kScanUp && cursor > 0) moved = cursor - 1;
        if (scan == kScanDown && cursor < lines - 1) moved = cursor + 1;
        if (scan == kScanPageUp) moved = cursor >= kPageRows ? cursor - kPageRows : 0;
        // Paging moves the cursor a full page and stops at the ends: of 22 lines, Page Down from 2
        // goes to 20, and from 10 to 21, the last.
        if (scan == kScanPageDown)
            moved = cursor + kPageRows < lines ? cursor + kPageRows : lines - 1;
        if (scan == kScanHome) moved = 0;
        if (scan == kScanEnd) moved = lines - 1;
        if (scan == kScanLeft || key == kKeyEscape) return {};
        if (key == 'f' || key == 'F') return {MainChoice::FileBox, 0};
        if (key == 'q' || key == 'Q') return {MainChoice::LogOut, 0};
        if (key == kKeyEnter) return choiceAt(count, cursor);
        if (moved == cursor) continue;
        // The old marker is blanked while `cursor` and `top` still tell its row; only then may
        // they change.
        drawLookMarker(kFirstRow + cursor - top, false);
        cursor = moved;
        int page = cursor / kPageRows * kPageRows;
        if (page != top) {
            top = page;
            drawPage(rooms, count, top, current);
        }
    }
}
