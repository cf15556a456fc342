#include "screens/roomsmenu.h"

#include "console.h"
#include "screens/look.h"

namespace {

constexpr int kFrameTop = 1, kFrameBottom = 25;
constexpr int kFirstRow = 3, kPageRows = 18;  // rows 3-20 list, 22-23 the keys
constexpr int kTextColumn = 8, kTextWidth = 40;

// Lines of the list: the rooms, then "File Box" and "Log out".
int lineCount(int rooms) { return rooms + 2; }

void drawPage(const RoomName* rooms, int count, int top, int current) {
    drawLookFrame(kFrameTop, kFrameBottom, " MAIN MENU:");
    for (int row = 0; row < kPageRows && top + row < lineCount(count); ++row) {
        int line = top + row;
        std::string_view text = line < count    ? copyText(rooms[line].name, 2, kTextWidth)
                                : line == count ? std::string_view("[F]  File Box")
                                                : std::string_view("[Q]  Log out");
        int fore = line < count ? (line == current ? kYellow : kWhite) : kLightGrey;
        writeLookText(kTextColumn, kFirstRow + row, text, fore);
    }
    writeLookText(3, 22,
                  "\x18\x19 Select   PgDn/PgUp Page   [ENTER] Choose   \x1b/ESC Back to the menu",
                  kLightGrey);
    writeLookText(3, 23, "The room in yellow is the current one.", kLightGrey);
}

}  // namespace

MainMenuChoice runRoomsMenu(const RoomName* rooms, int count, int current) {
    showCursor(false);
    int lines = lineCount(count);
    int cursor = current >= 0 && current < count ? current : 0;
    int top = cursor / kPageRows * kPageRows;
    drawPage(rooms, count, top, current);
    for (;;) {
        drawLookMarker(kFirstRow + cursor - top, true);
        int key = readKey();
        int scan = key == kExtended ? readKey() : -1;
        int moved = cursor;
        if (scan == kScanUp && cursor > 0) moved = cursor - 1;
        if (scan == kScanDown && cursor < lines - 1) moved = cursor + 1;
        if (scan == kScanPageUp) moved = cursor >= kPageRows ? cursor - kPageRows : 0;
        if (scan == kScanPageDown)
            moved = cursor + kPageRows < lines ? cursor + kPageRows : lines - 1;
        if (scan == kScanHome) moved = 0;
        if (scan == kScanEnd) moved = lines - 1;
        if (scan == kScanLeft || key == kKeyEscape) return {};
        if (key == 'f') return {MainChoice::FileBox, 0};
        if (key == 'q') return {MainChoice::LogOut, 0};
        if (key == kKeyEnter) {
            if (cursor < count) return {MainChoice::Room, cursor};
            return {cursor == count ? MainChoice::FileBox : MainChoice::LogOut, 0};
        }
        if (moved == cursor) continue;
        drawLookMarker(kFirstRow + cursor - top, false);
        cursor = moved;
        int page = cursor / kPageRows * kPageRows;
        if (page != top) {
            top = page;
            drawPage(rooms, count, top, current);
        }
    }
}
