// ravlo's screens in the menu's look: the same frame, colours and cursor
// marker, drawn on the console.
#pragma once

#include <string_view>

#include "console.h"

// The whole screen black, a blue double frame over rows top..bottom
// (columns 1-79), `title` black on light grey in its top border at column 21.
void drawLookFrame(int top, int bottom, std::string_view title);
// `text` at (column, row) in `fore` on black; the colours stay white on black.
void writeLookText(int column, int row, std::string_view text, int fore = kWhite);
// Where a list's lines start, right of the marker.
inline constexpr int kLookTextColumn = 8;
// The list's cursor marker "--->" at row, or blanks over it. Shown, the
// terminal's cursor rests on the line's first character (as in the menu).
void drawLookMarker(int row, bool shown);

// The same screens as plain lines (showingLines()): a line of at most 79
// columns, and a line typed (trimmed of blanks at both ends).
inline constexpr int kPlainWidth = 79;
void sayPlainLine(std::string_view text);
BoundedText<80> readPlainLine();
// A typed line that is a number: its value; 0 for any other line.
int plainNumber(std::string_view typed);
