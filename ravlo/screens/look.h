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
// The list's cursor marker "--->" at row, or blanks over it.
void drawLookMarker(int row, bool shown);
