// A small xterm emulator for the benchmarks and the presenter's tests: it
// turns the bytes a program sends to its terminal into the cells the user
// sees, so that a benchmark can tell which cells an action changed and a test
// that the terminal shows the model. It knows what ncurses sends for
// xterm-256color (cursor moves, erases, inserts and deletes, scroll regions,
// REP, SGR with 8, 16 and 256 colours, the alternate screen, DEC line
// drawing) and counts every sequence it does not know, so a benchmark can
// refuse figures built on a screen it may have misread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rendition of a cell: colours -1 (the terminal's own) or 0-255.
struct VtPen {
    std::int16_t fore = -1;
    std::int16_t back = -1;
    bool bold = false, dim = false, italic = false, underline = false, blink = false,
         reverse = false, invisible = false;

    bool operator==(const VtPen&) const = default;
};

struct VtCell {
    char32_t glyph = U' ';
    VtPen pen;

    bool operator==(const VtCell&) const = default;
};

struct VtScreen {
    int rows = 0, columns = 0;
    std::vector<VtCell> cells;  // row-major
    int row = 0, column = 0;    // the cursor, 0-based

    const VtCell& at(int r, int c) const { return cells[static_cast<size_t>(r * columns + c)]; }
    VtCell& at(int r, int c) { return cells[static_cast<size_t>(r * columns + c)]; }
};

struct Vt {
    VtScreen main, alternate;
    bool onAlternate = false;
    VtPen pen;                 // the SGR in force
    bool wrapPending = false;  // a glyph went into the last column
    bool autoWrap = true;      // DECAWM
    bool insertMode = false;   // IRM
    bool originMode = false;   // DECOM
    bool lineDrawing = false;  // G0 is the DEC special graphics set
    bool cursorShown = true;   // DECTCEM
    int top = 0, bottom = 0;   // scroll region, inclusive
    int savedRow = 0, savedColumn = 0;
    VtPen savedPen;
    char32_t lastGlyph = U' ';  // for REP

    // Parser state.
    int state = 0;
    std::string parameters;  // CSI parameter and intermediate bytes
    char32_t character = 0;  // UTF-8 decoding
    int continuations = 0;

    std::string answers;  // what the terminal says back (cursor reports), for the caller to send

    long unknownSequences = 0;  // sequences this emulator does not model
    std::string firstUnknown;   // the first of them, for the report
};

// A blank screen of rows x columns in the default rendition, cursor home.
void startVt(Vt& vt, int rows, int columns);
// Interprets `count` bytes of terminal output.
void feedVt(Vt& vt, const char* bytes, size_t count);
// The screen shown now (the alternate one while it is in use).
const VtScreen& shownScreen(const Vt& vt);
// Row `r` (0-based) as UTF-8 text.
std::string rowText(const VtScreen& screen, int r);
// The glyph as UTF-8.
std::string utf8(char32_t glyph);
