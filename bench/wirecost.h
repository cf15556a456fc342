// The least a terminal program must send to turn one screen into another,
// counted from the screens themselves:
//   - the UTF-8 bytes of the glyph of every cell that changed (glyph or
//     rendition differs);
//   - one cursor address for each run of changed cells (neighbours in one
//     row), at the price of the shortest xterm sequence that gets the cursor
//     there from where the previous run left it (moveCost), nothing when the
//     run starts where the cursor already is, also after an auto-wrap;
//   - one colour change for each run of cells, taken in screen order, whose
//     rendition differs from the one in force, at the price of the shortest
//     SGR sequence that makes it (renditionCost);
//   - one last cursor address when the cursor must rest elsewhere.
// Repeats (REP) and erases (EL, ECH) are not credited: a program that uses
// them can send less than this for long runs of one glyph.
#pragma once

#include <string>

#include "vt.h"

struct WireBound {
    long changedCells = 0;
    long runs = 0;  // runs of changed cells
    long colourChanges = 0;
    long glyphBytes = 0;
    long moveBytes = 0;  // cursor addresses, the last one included
    long colourBytes = 0;

    long total() const { return glyphBytes + moveBytes + colourBytes; }
};

// `before` with the rendition `penBefore` in force, to `after`. With
// `bridgeGaps`, a gap of unchanged cells between two runs of one row costs
// what writing its glyphs again costs when that is less than the cursor
// address and needs no colour change (the bytes such a gap is counted with
// go to moveBytes).
WireBound lowerBound(const VtScreen& before, const VtPen& penBefore, const VtScreen& after,
                     bool bridgeGaps = false);

// Bytes of the shortest xterm sequence that moves the cursor from (fromRow,
// fromColumn) to (toRow, toColumn), all 0-based: CUP (ESC [ r ; c H, the
// defaults left out: ESC [ H, ESC [ r H, ESC [ ; c H), CHA (ESC [ c G), VPA
// (ESC [ r d), CUF/CUB/CUD/CUU (ESC [ n C|D|B|A, n left out when 1), CR, LF,
// BS and RI (ESC M), or a vertical move followed by a horizontal one,
// whichever is shortest. `wrapPending`: a glyph went into the last column,
// so the next one lands at the start of the next row for free.
int moveCost(int fromRow, int fromColumn, bool wrapPending, int toRow, int toColumn, int columns,
             int rows);

// Bytes of the shortest SGR sequence that changes the rendition `from` into
// `to`: either ESC [ with one parameter per attribute that differs (colours
// 30-37/90-97/38;5;n, 40-47/100-107/48;5;n, 39, 49; 1, 2, 22; 3/23, 4/24,
// 5/25, 7/27, 8/28) joined by ";" and "m", or a reset (ESC [ m, or ESC [ ;
// followed by the parameters of the new rendition and "m"). 0 when equal.
int renditionCost(const VtPen& from, const VtPen& to);

// The sequence renditionCost prices (for tests and reports).
std::string renditionSequence(const VtPen& from, const VtPen& to);
