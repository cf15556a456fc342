// Rows: the changed cells of one row written, repeated or erased, whichever
// is shortest; the clear and the scroll.
#include <algorithm>
#include <cstring>

#include "state.h"

namespace presenter {

namespace {

// The cell would scroll the screen when written: the last cell of a terminal
// that wraps at once. It is left out.
bool unwritable(int row, int column) {
    return row == p.rows - 1 && onLastColumn(column) && p.info->autoWrap && !p.info->wrapDelayed;
}

// Erasing gives exactly this cell: a blank in the terminal's own foreground
// and no attribute, on a background that erasing paints.
bool erasable(const Shown& cell) {
    if (!p.glyphs[cell.code].blank || cell.look.fore >= 0 || cell.look.bold || cell.look.reverse)
        return false;
    return p.info->eraseInColour || cell.look.back < 0;
}

// The look erasing needs: the pen with the cell's background and no
// reverse (without bce, the terminal's own colours throughout).
Look eraseLook(const Shown& cell) {
    if (!p.info->eraseInColour || !p.now.penKnown) return Look{-1, cell.look.back, false, false};
    Look look = p.now.pen;
    look.back = cell.look.back;
    look.reverse = false;
    return look;
}

bool rowsAlike(const Shown* a, const Shown* b) {
    for (int c = 0; c < kScreenColumns; ++c)
        if (!sameOnScreen(a[c], b[c])) return false;
    return true;
}

}  // namespace

void updateRow(int row, const Shown* target, const unsigned char* lookIndex, unsigned char only,
               int first, int last, const bool* later) {
    Shown* shown = p.now.shown[row];
    int column = first;
    while (column < last) {
        if ((only != kAnyLook && lookIndex[column] != only) ||
            sameOnScreen(shown[column], target[column]) || unwritable(row, column)) {
            ++column;
            continue;
        }
        const Shown& cell = target[column];
        const Glyph& glyph = p.glyphs[cell.code];
        // The stretch of cells just like this one (over cells a later look
        // paints again, where REP or an erase makes that pay); the last of
        // them that changed.
        bool over = later != nullptr && (p.repeatable[cell.code] || erasable(cell));
        int end = column + 1, lastChanged = column;
        for (int scan = column + 1; scan < kScreenColumns && !unwritable(row, scan); ++scan) {
            if (sameOnScreen(target[scan], cell)) {
                if (!sameOnScreen(shown[scan], cell)) lastChanged = scan;
                end = scan + 1;
            } else if (!over || lookIndex[scan] == kAnyLook || !later[lookIndex[scan]]) {
                break;
            }
        }
        int count = lastChanged - column + 1;

        // Writing them: REP where it is shorter than the glyphs one by one.
        int writeCost = glyph.length * count;
        bool useRepeat = false;
        if (count >= 2 && p.repeatable[cell.code] && p.repeatCost[count - 1] > 0 &&
            glyph.length + p.repeatCost[count - 1] < writeCost) {
            writeCost = glyph.length + p.repeatCost[count - 1];
            useRepeat = true;
        }
        writeCost += lookCost(cell.look);

        // Erasing them: to the end of the line where the stretch reaches it,
        // else a count; the cursor stays where it is.
        int eraseCost = kUnknown;
        bool toLineEnd = false;
        if (erasable(cell)) {
            int erase = kUnknown;
            if (end == kScreenColumns && p.columns == kScreenColumns && p.elCost != kUnknown) {
                erase = p.elCost;
                toLineEnd = true;
            }
            if (p.eraseCost[count] > 0 && (erase == kUnknown || p.eraseCost[count] < erase)) {
                erase = p.eraseCost[count];
                toLineEnd = false;
            }
            if (erase != kUnknown) eraseCost = erase + lookCost(eraseLook(cell));
        }

        if (eraseCost != kUnknown && eraseCost <= writeCost) {  // erasing leaves the cursor
            placeCursor(row, column, false);
            setLook(eraseLook(cell));
            if (toLineEnd) {
                send(p.info->eraseLine);
                lastChanged = kScreenColumns - 1;
            } else {
                send(p.info->eraseChars, count);
            }
            for (int c = column; c <= lastChanged; ++c) shown[c] = cell;
            column = lastChanged + 1;
            last = std::max(last, std::min(column + 1, kScreenColumns));
            continue;
        }

        setLook(cell.look);
        if (!glyph.blank) setLineDrawing(glyph.lineDrawing);
        reachForWrite(row, column, target);
        finishWrap(row);
        if (useRepeat) {
            char bytes[kSequenceMax];
            int length = expanded(p.info->repeat, 'X', count, bytes);
            // The expansion starts with the glyph: the glyph's own bytes go in its place.
            writeGlyph(glyph);
            put(bytes + 1, length - 1);
        } else {
            for (int c = column; c <= lastChanged; ++c) writeGlyph(glyph);
        }
        for (int c = column; c <= lastChanged; ++c) shown[c] = cell;
        advanceAfterWrite(row, lastChanged);
        column = lastChanged + 1;
        last = std::max(last, std::min(column + 1, kScreenColumns));
    }
}

void clearAll(signed char back) {
    Look look;
    if (p.info->eraseInColour) look.back = back;
    setLook(look);
    // From home to the end is the whole screen, and from a cursor already
    // there the shortest clear.
    bool atHome = p.now.row == 0 && p.now.column == 0 && !p.now.wrapPending;
    int clearCost = p.info->clearScreen != nullptr ? costOf(p.info->clearScreen) : kOutCapacity;
    int belowCost = costOf(p.info->eraseBelow);
    if (belowCost > 0 && (atHome || p.homeCost != kUnknown) &&
        (atHome ? 0 : p.homeCost) + belowCost <= clearCost) {
        if (!atHome) send(p.info->home);
        send(p.info->eraseBelow);
    } else {
        send(p.info->clearScreen);
    }
    // The line-drawing set made ready, where the terminal needs that first.
    if (!p.options.utf8 && send(p.info->lineDrawingEnable)) p.now.lineDrawing = kUnknown;
    for (auto& row : p.now.shown)
        for (Shown& cell : row) cell = Shown{' ', Look{-1, look.back, false, false}};
    p.now.row = p.now.column = 0;
    p.now.wrapPending = false;
    p.now.shownValid = true;
}

void scrollWhereShorter(const Shown (*target)[kScreenColumns], int rowCount) {
    if (p.info->down == nullptr || std::strcmp(p.info->down, "\n") != 0 || rowCount != p.rows)
        return;
    auto rowsMatch = [&](int shift) {
        int matching = 0;
        for (int r = 0; r + shift < rowCount; ++r)
            if (rowsAlike(p.now.shown[r + shift], target[r])) ++matching;
        return matching;
    };
    int already = rowsMatch(0);
    int bestShift = 0, best = already;
    for (int shift = 1; shift <= 3; ++shift) {
        int matching = rowsMatch(shift);
        if (matching > best + shift) {
            best = matching;
            bestShift = shift;
        }
    }
    if (bestShift == 0) return;
    setLook(Look{});
    placeCursor(rowCount - 1, 0, false);
    for (int i = 0; i < bestShift; ++i) putChar('\n');
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kScreenColumns; ++c)
            p.now.shown[r][c] = r + bestShift < rowCount ? p.now.shown[r + bestShift][c] : Shown{};
}

}  // namespace presenter
