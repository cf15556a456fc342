// The presenter's own state and the helpers its files share: what the
// terminal shows and where its cursor stands, the output being composed, and
// each file's part. Private to platform/presenter/.
#pragma once

#include "../console.h"
#include "../terminfo.h"
#include "presenter.h"

namespace presenter {

// How a cell looks on the terminal: terminal colour numbers (-1 the
// terminal's own), bold and reverse.
struct Look {
    signed char fore = -1;  // 0-15
    signed char back = -1;  // 0-7
    bool bold = false;
    bool reverse = false;

    bool operator==(const Look&) const = default;
};

struct Shown {
    unsigned char code = ' ';
    Look look;

    bool operator==(const Shown&) const = default;
};

// What one code page 437 code is sent as.
struct Glyph {
    char bytes[4] = {' '};
    unsigned char length = 1;
    bool lineDrawing = false;  // in the terminal's line-drawing set
    bool blank = false;        // a space: shows nothing but its background, in either set
};

constexpr int kMaxRows = 512;  // taller terminals show blank rows below the model
constexpr int kOutCapacity = 1 << 16;
constexpr int kSequenceMax = 64;  // one expanded capability
constexpr int kUnknown = -1;

// DOS colour numbers (low three bits) to ANSI ones: red/blue and cyan/brown swap.
constexpr signed char kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Presenter {
    const TermInfo* info = nullptr;
    PresenterOptions options;
    bool ansiLooks = false;       // SGR composed as ECMA-48 parameters, several in one
    bool brightColours = false;   // 16 colours or more: bright via 8-15, else bold
    bool defaultColours = false;  // -1 can be sent (op): the terminal's own colours
    bool repeatable[256] = {};    // REP may repeat this code's glyph
    bool probeMulti = false;      // the probe of REP asked about a multi-byte glyph first
    Glyph glyphs[256];
    char lineDrawingBytes[128] = {};  // acsc: the byte each vt100 letter is sent as
    // Cost tables for the cursor motions, by count or position (0-based).
    int cupCost[kScreenRows][kScreenColumns] = {};
    int columnCost[kScreenColumns] = {};  // hpa
    int rowCost[kScreenRows] = {};        // vpa
    int downCost[kScreenRows] = {}, upCost[kScreenRows] = {};
    int rightCost[kScreenColumns] = {}, leftCost[kScreenColumns] = {};
    int eraseCost[kScreenColumns + 1] = {};   // ech, by count
    int repeatCost[kScreenColumns + 1] = {};  // rep without its glyph, by count
    int homeCost = kUnknown, crCost = kUnknown, elCost = kUnknown;

    int columns = kScreenColumns, rows = kScreenRows;  // the terminal's size
    // What the terminal shows and where it stands, apart from the tables, so
    // that trying another order of painting copies only this.
    struct Now {
        Shown shown[kScreenRows][kScreenColumns];
        bool shownValid = false;
        int shownRows = 0;    // terminal rows the last update or notice filled
        bool notice = false;  // the size notice stands instead of the model
        Look pen;             // the SGR in force
        bool penKnown = false;
        int lineDrawing = kUnknown;  // 0 or 1: the line-drawing set in force
        int row = kUnknown,
            column = kUnknown;     // the cursor; kUnknown after a wrap we cannot be sure of
        bool wrapPending = false;  // a glyph went into the last column (am with xenl)
        int cursorVisible = kUnknown;

        int outLength = 0;  // in `out`
    } now;
};
extern Presenter p;
// The update being composed; outside Presenter, so that a copy of the state
// (to try another order of painting) leaves it be.
extern char composed[kOutCapacity];

// ---- output (output.cpp) ------------------------------------------------------

void put(const char* bytes, int count);
void putChar(char c);
// The capability expanded into out[0..kSequenceMax), from the cache where it
// was expanded before; -1 where the terminal lacks it.
int expanded(const char* capability, int first, int second, char* out);
// Appends the capability; false when the terminal lacks it.
bool send(const char* capability, int first = 0, int second = 0);
int costOf(const char* capability, int first = 0, int second = 0);
bool expandsTo(const char* capability, int first, const char* expected);
// Empties the cache of expansions (a terminal set up anew).
void forgetExpansions();

// ---- looks (looks.cpp) --------------------------------------------------------

Look lookOf(const Cell& cell);
int lookCost(const Look& to);
void setLook(const Look& to);
void setLineDrawing(bool on);

// ---- glyphs (glyphs.cpp) ------------------------------------------------------

void prepareGlyphs();
void writeGlyph(const Glyph& glyph);
// The same glyph in the same look.
bool sameOnScreen(const Shown& a, const Shown& b);

// ---- cursor motion (motion.cpp) -----------------------------------------------

void fillCostTables();
// The cursor to (row, column), 0-based in the model's area, the cheapest way;
// `forWrite`: a glyph is written there next, so a pending wrap may take it.
void placeCursor(int row, int column, bool forWrite);
// Absolute, for places outside the model's area (below it, on a taller terminal).
void moveAnywhere(int row, int column);
// Puts the cursor at (row, column) for writing: the cheapest motion, or the
// cells between (`target`, the row as it should be) written again when that
// is shorter.
void reachForWrite(int row, int column, const Shown* target);
bool onLastColumn(int column);
void advanceAfterWrite(int row, int last);
void finishWrap(int row);

// ---- rows (rows.cpp) ----------------------------------------------------------

constexpr unsigned char kAnyLook = 255;

// Brings the row to `target`; with `only`, just the cells whose `lookIndex`
// is `only`, and just the stretches that start in columns [first, last) or
// right where the one before ended. `later` (by look index): looks painted
// after this one, whose cells a stretch may paint over where that lets it go
// on with REP or an erase; they are painted again in their turn.
void updateRow(int row, const Shown* target, const unsigned char* lookIndex = nullptr,
               unsigned char only = kAnyLook, int first = 0, int last = kScreenColumns,
               const bool* later = nullptr);
// The terminal cleared, the cursor at home: in `back` where erasing paints
// the background, else in the terminal's own colours.
void clearAll(signed char back = -1);
// Where the model scrolled up by whole rows since the last update (setup's
// scrolling screen), one line feed per row at the bottom moves what is shown.
void scrollWhereShorter(const Shown (*target)[kScreenColumns], int rowCount);

// ---- paint orders (orders.cpp) ------------------------------------------------

signed char commonestBlankBack(const Shown (*target)[kScreenColumns], int rowCount);
// Every changed cell, in whichever order sends fewest bytes.
void paintCheapest(const Shown (*target)[kScreenColumns], int rowCount);

}  // namespace presenter
