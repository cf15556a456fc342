/*
 * Draws the frame, text and marker of full-screen pages, and writes and reads the lines of the
 * plain mode. Positions are column first and count from 1 over the whole screen, which
 * drawLookFrame sets as the window. Drawing a frame or text ends in white on black, so later
 * output does not inherit its colours.
 */
#include "screens/look.h"

#include "console.h"
#include "trimmed.h"

namespace {
constexpr unsigned char kCornerTopLeft = 201, kCornerTopRight = 187, kCornerBottomLeft = 200,
                        kCornerBottomRight = 188, kHorizontal = 205, kVertical = 186;
constexpr int kRightBorder = 79;  // column 80 stays blank, as in the menu

void whiteOnBlack() {
    setTextColor(kWhite);
    setBackColor(kBlack);
}

void borderRow(int row, unsigned char left, unsigned char right) {
    moveTo(1, row);
    writeChar(left);
    for (int column = 2; column < kRightBorder; ++column) writeChar(kHorizontal);
    writeChar(right);
}
}  // namespace

void drawLookFrame(int top, int bottom, std::string_view title) {
    setWindow(1, 1, kScreenColumns, kScreenRows);
    whiteOnBlack();
    clearWindow();
    setBackColor(kBlue);
    borderRow(top, kCornerTopLeft, kCornerTopRight);
    for (int row = top + 1; row < bottom; ++row) {
        for (int column : {1, kRightBorder}) {
            moveTo(column, row);
            writeChar(kVertical);
        }
    }
    borderRow(bottom, kCornerBottomLeft, kCornerBottomRight);
    setTextColor(kBlack);
    setBackColor(kLightGrey);
    moveTo(21, top);
    writeText(title);
    whiteOnBlack();
}

void writeLookText(int column, int row, std::string_view text, int fore) {
    setTextColor(fore);
    setBackColor(kBlack);
    moveTo(column, row);
    writeText(text);
    whiteOnBlack();
}

void drawLookMarker(int row, bool shown) {
    writeLookText(3, row, shown ? "--->" : "    ");
    // Erasing leaves the focus alone; it moves only when the marker is drawn at its new row.
    if (shown) setFocus(kLookTextColumn, row);
}

void sayPlainLine(std::string_view text) {
    writeText(text.substr(0, kPlainWidth));
    newLine();
}

BoundedText<80> readPlainLine() {
    BoundedText<80> typed;
    readConsoleLine(typed, 80);
    return BoundedText<80>(trimmed(typed));
}

int plainNumber(std::string_view typed) {
    // Six digits at most keep the sum below within an int; longer input gives 0, as does "0"
    // itself, so callers can treat 0 as no number.
    if (typed.empty() || typed.size() > 6 ||
        typed.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    int n = 0;
    for (char digit : typed) n = n * 10 + (digit - '0');
    return n;
}
