/*
 * Draws the menu's fixed parts through the console's model, which keeps one current colour pair
 * and one cursor. A frame is drawn first and its titles afterwards, since they are written over
 * its top border. Colours stay in force until changed, so the frame and bar operations go back to
 * white on black for whatever is written next. The room, department and topic texts come from
 * `menu`, whose description is also set here.
 */
#include "screen.h"

#include "console.h"
#include "state.h"

namespace {

constexpr unsigned char kCornerTopLeft = 201, kCornerTopRight = 187, kCornerBottomLeft = 200,
                        kCornerBottomRight = 188, kHorizontal = 205, kVertical = 186,
                        kTeeDown = 203, kTeeUp = 202, kArrowUp = 24, kArrowDown = 25,
                        kArrowLeft = 27;

struct LegendLine {
    std::string_view key;  // empty: the row's key is drawn as arrow glyphs
    std::string_view text;
};
// Rows 2 and 4, counting from 0, have no key: drawDeptFrame draws their arrows at fixed offsets
// and loops over ten rows, so a change here needs one there.
constexpr LegendLine kLegend[] = {
    {"[L]", "-Launch Manually"},
    {"[TAB]", "-Toggle News/Dept"},
    {"", "-Select"},
    {"PgDn/PgUp", "-Next/Previous Page"},
    {"", "-Previous Directory"},
    {"[ENTER]", "-Choose Entry"},
    {"[T]", "-Main Topics Menu"},
    {"[F]", "-File Box"},
    {"[M]", "-Mailox"},
    {"[Q]", "-Logout"},
};
// Ten rows from 15 end at 24, just inside the frame's bottom at 25.
constexpr int kLegendTop = 15;
constexpr int kLegendKeyColumn = kDividerColumn + 1;
constexpr int kLegendTextColumn = kBoxTitleColumn;

void whiteOnBlack() {
    setTextColor(kWhite);
    setBackColor(kBlack);
}

void writeAt(int column, int row, std::string_view text) {
    moveTo(column, row);
    writeText(text);
}

void drawFrame(int top, int bottom) {
    setTextColor(kWhite);
    setBackColor(kBlue);
    moveTo(1, top);
    writeChar(kCornerTopLeft);
    for (int column = 2; column < kRightBorder; ++column)
        writeChar(column == kDividerColumn ? kTeeDown : kHorizontal);
    writeChar(kCornerTopRight);
    // Only the three border columns are written, so what stands between them stays.
    for (int row = top + 1; row < bottom; ++row) {
        for (int column : {1, kDividerColumn, kRightBorder}) {
            moveTo(column, row);
            writeChar(kVertical);
        }
    }
    moveTo(1, bottom);
    writeChar(kCornerBottomLeft);
    for (int column = 2; column < kRightBorder; ++column)
        writeChar(column == kDividerColumn ? kTeeUp : kHorizontal);
    writeChar(kCornerBottomRight);
}

}  // namespace

// The bounds must be valid: setWindow ignores others, and clearWindow would then blank the window
// in force, normally the whole screen. The window is put back because moveTo counts from its
// corner.
void clearArea(int left, int top, int right, int bottom) {
    setWindow(left, top, right, bottom);
    clearWindow();
    setWindow(1, 1, kScreenColumns, kScreenRows);
}

void drawNewsFrame() {
    drawFrame(kNewsFrameTop, kNewsFrameBottom);
    setTextColor(kBlack);
    setBackColor(kLightGrey);
    writeAt(kTitleColumn, kNewsFrameTop, " NEWSGROUPS:");
    writeAt(kBoxTitleColumn, kNewsFrameTop, "TOPIC:");
    whiteOnBlack();
    // At most 25 characters from column 53 end at 77, short of the border at 79.
    writeAt(kRoomNameColumn, kRoomNameRow, copyText(menu.roomName, 2, 25));
}

void drawDeptFrame() {
    drawFrame(kDeptFrameTop, kDeptFrameBottom);
    setTextColor(kBlack);
    setBackColor(kLightGrey);
    writeAt(kBoxTitleColumn, kDeptFrameTop, "HELP:");
    if (menu.inDepartment) {
        setTextColor(kRed);
        writeAt(1, kDeptFrameTop, "Dpt. : ");
        writeText(menu.deptName);
    } else {
        writeAt(kTitleColumn, kDeptFrameTop, " DEPARTMENTS:");
    }
    setTextColor(kWhite);
    setBackColor(kRed);
    for (int i = 0; i < 10; ++i) writeAt(kLegendKeyColumn, kLegendTop + i, kLegend[i].key);
    moveTo(kLegendKeyColumn, kLegendTop + 2);
    writeChar(kArrowUp);
    writeChar(kArrowDown);
    moveTo(kLegendKeyColumn, kLegendTop + 4);
    writeChar(kArrowLeft);
    whiteOnBlack();
    for (int i = 0; i < 10; ++i) writeAt(kLegendTextColumn, kLegendTop + i, kLegend[i].text);
}

// For "comp/  Computers" the first blank is at 5 and the text starts at 7. Blanks up to the end
// give npos, which substr would not accept.
std::string_view topicDescription(std::string_view line) {
    size_t blank = line.find(' ');
    size_t from =
        blank == std::string_view::npos ? line.size() : line.find_first_not_of(' ', blank);
    return from == std::string_view::npos ? std::string_view{} : line.substr(from);
}

void showTopicDescription(int n) {
    menu.description.assign(topicDescription(topicLine(n)));

    setBackColor(kRed);
    moveTo(1, kDescriptionRow);
    for (int column = 1; column <= kRightBorder; ++column) writeChar(' ');
    setTextColor(kBlack);
    setBackColor(kLightGrey);
    writeAt(1, kDescriptionRow, " DESCRIPTION:");
    // "ENTIRE LIST OF" is tested first, so yellow wins when both texts are present.
    int color = kWhite;
    if (containsText(menu.description, "ENTIRE LIST OF"))
        color = kYellow;
    else if (containsText(menu.description, "DIRECTORY"))
        color = kGreen;
    setTextColor(color);
    setBackColor(kRed);
    writeAt(kBarTextColumn, kDescriptionRow, menu.description);
    whiteOnBlack();
}

// Sets only the background: the white of the text is what the last operation left in force.
void showOfferOnBar(std::string_view text) {
    setBackColor(kRed);
    moveTo(kBarTextColumn, kDescriptionRow);
    for (int column = kBarTextColumn; column <= kRightBorder; ++column) writeChar(' ');
    writeAt(kBarTextColumn, kDescriptionRow, text);
    whiteOnBlack();
}
