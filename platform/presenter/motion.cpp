// Cursor motion: what each move costs and the cheapest way to make it.
#include <cstring>

#include "state.h"

namespace presenter {

namespace {

// The capability repeated `count` times, or the one with a count, whichever
// is shorter; kUnknown when neither exists.
int stepCost(const char* single, const int* byCount, int count) {
    // `byCount` is indexed by the number of steps, and an entry not above zero means the counted
    // form is missing. Single steps are weighed only up to four. Two steps right with a 3-byte ESC
    // [ C cost 6 bytes, so a 4-byte ESC [ 2 C wins.
    if (count == 0) return 0;
    int best = kUnknown;
    if (byCount[count] > 0) best = byCount[count];
    if (single != nullptr && count <= 4) {
        int repeated = static_cast<int>(std::strlen(single)) * count;
        if (best == kUnknown || repeated < best) best = repeated;
    }
    return best;
}

void sendSteps(const char* single, const char* byCount, const int* byCountCost, int count) {
    if (count == 0) return;
    // Repeats the choice made in stepCost, so that the bytes sent match the cost that was
    // compared. The limit of four must stay the same in both. On a tie the counted form goes out,
    // which changes no length.
    int repeated =
        single != nullptr && count <= 4 ? static_cast<int>(std::strlen(single)) * count : kUnknown;
    if (byCountCost[count] > 0 && (repeated == kUnknown || byCountCost[count] <= repeated)) {
        send(byCount, count);
        return;
    }
    for (int i = 0; i < count; ++i) send(single);
}

enum Vertical { kStay, kDown, kUp, kRowAddress };
enum Horizontal { kNone, kRight, kLeft, kColumnAddress, kReturn, kReturnRight };

// A cost of kUnknown means no way was found. When `absolute` is set, sendMotion ignores the two
// directions; otherwise it sends the vertical part and then the horizontal one.
struct Motion {
    int cost = kUnknown;
    bool absolute = false;  // cup or home
    Vertical vertical = kStay;
    Horizontal horizontal = kNone;
};

int fixedCost(const char* capability) {
    return capability != nullptr ? static_cast<int>(std::strlen(capability)) : kUnknown;
}

int sumOrUnknown(int a, int b) { return a == kUnknown || b == kUnknown ? kUnknown : a + b; }

void consider(Motion& best, int cost, bool absolute, Vertical vertical, Horizontal horizontal) {
    // A candidate must be strictly cheaper to replace the best so far, so on a tie the one
    // considered first stays. An unknown cost never wins.
    if (cost == kUnknown || (best.cost != kUnknown && cost >= best.cost)) return;
    best = Motion{cost, absolute, vertical, horizontal};
}

// The cheapest way from the cursor to (row, column), both 0-based in the model's area.
Motion cheapestMotion(int row, int column) {
    Motion best;
    consider(best, p.cupCost[row][column], true, kStay, kNone);
    if (row == 0 && column == 0) consider(best, p.homeCost, true, kStay, kNone);
    // The relative moves below start from the cursor, so they need to know where it is. With a
    // wrap pending, terminals differ in where such a move starts, so only absolute addressing is
    // left.
    if (p.now.row == kUnknown || p.now.column == kUnknown || p.now.wrapPending) return best;
    const TermInfo& info = *p.info;
    struct Option {
        int cost;
        int kind;
    };
    // On the right row there is one vertical choice, staying, at no cost. Otherwise that entry is
    // overwritten by the steps and the row address.
    Option verticals[3] = {{0, kStay}, {kUnknown, kStay}, {kUnknown, kStay}};
    int verticalCount = 1;
    if (row != p.now.row) {
        verticalCount = 0;
        if (row > p.now.row)
            verticals[verticalCount++] = {stepCost(info.down, p.downCost, row - p.now.row), kDown};
        else
            verticals[verticalCount++] = {stepCost(info.up, p.upCost, p.now.row - row), kUp};
        verticals[verticalCount++] = {p.rowCost[row] > 0 ? p.rowCost[row] : kUnknown, kRowAddress};
    }
    Option horizontals[5];
    int horizontalCount = 0;
    if (column == p.now.column) horizontals[horizontalCount++] = {0, kNone};
    if (column > p.now.column)
        horizontals[horizontalCount++] = {stepCost(info.right, p.rightCost, column - p.now.column),
                                          kRight};
    if (column < p.now.column)
        horizontals[horizontalCount++] = {stepCost(info.left, p.leftCost, p.now.column - column),
                                          kLeft};
    // Offered even when the cursor is already in the column, but then the free kNone entry comes
    // first and wins.
    horizontals[horizontalCount++] = {p.columnCost[column] > 0 ? p.columnCost[column] : kUnknown,
                                      kColumnAddress};
    if (column == 0) horizontals[horizontalCount++] = {p.crCost, kReturn};
    // A return followed by steps right helps near the left edge. From column 70 to column 1, a
    // 1-byte return and a 3-byte step make 4 bytes, against 5 for ESC [ 69 D.
    if (column > 0 && column != p.now.column)
        horizontals[horizontalCount++] = {
            sumOrUnknown(p.crCost, stepCost(info.right, p.rightCost, column)), kReturnRight};
    // Each vertical choice is paired with each horizontal one. From (5, 10) to (6, 0), a 1-byte
    // down and a 1-byte return cost 2, where the absolute ESC [ 7;1 H takes 6.
    for (int v = 0; v < verticalCount; ++v)
        for (int h = 0; h < horizontalCount; ++h)
            consider(best, sumOrUnknown(verticals[v].cost, horizontals[h].cost), false,
                     static_cast<Vertical>(verticals[v].kind),
                     static_cast<Horizontal>(horizontals[h].kind));
    return best;
}

// Must follow cheapestMotion with the same target and no output between: the step counts are
// worked out again from p.now, which therefore is updated only at the end.
void sendMotion(const Motion& motion, int row, int column) {
    const TermInfo& info = *p.info;
    if (motion.absolute) {
        if (row == 0 && column == 0 && p.homeCost != kUnknown && p.homeCost <= p.cupCost[0][0])
            send(info.home);
        else
            send(info.cursorAddress, row, column);
    } else {
        switch (motion.vertical) {
            case kDown:
                sendSteps(info.down, info.downBy, p.downCost, row - p.now.row);
                break;
            case kUp:
                sendSteps(info.up, info.upBy, p.upCost, p.now.row - row);
                break;
            case kRowAddress:
                send(info.row, row);
                break;
            case kStay:
                break;
        }
        // The distances are taken from the old column, which relies on the vertical move having
        // left the column alone.
        switch (motion.horizontal) {
            case kRight:
                sendSteps(info.right, info.rightBy, p.rightCost, column - p.now.column);
                break;
            case kLeft:
                sendSteps(info.left, info.leftBy, p.leftCost, p.now.column - column);
                break;
            case kColumnAddress:
                send(info.column, column);
                break;
            case kReturn:
                send(info.carriageReturn);
                break;
            case kReturnRight:
                send(info.carriageReturn);
                sendSteps(info.right, info.rightBy, p.rightCost, column);
                break;
            case kNone:
                break;
        }
    }
    p.now.row = row;
    p.now.column = column;
    p.now.wrapPending = false;
}

// Bytes to write the unchanged cells row[from..to) again with the pen as it
// is, or kUnknown when one of them needs another look or set.
int bridgeCost(const Shown* target, int from, int to) {
    // With the pen unknown, there is no telling whether the cells would come out in their own
    // look.
    if (!p.now.penKnown) return kUnknown;
    int cost = 0;
    for (int c = from; c < to; ++c) {
        const Glyph& glyph = p.glyphs[target[c].code];
        // No look or set change is ever priced in: one cell that needs it rules out the whole
        // bridge. Blanks are let through whichever set is in force.
        if (!(target[c].look == p.now.pen) ||
            (!glyph.blank && (glyph.lineDrawing ? 1 : 0) != p.now.lineDrawing))
            return kUnknown;
        cost += glyph.length;
    }
    return cost;
}

}  // namespace

// Absolute, for places outside the model's area (below it, on a taller terminal).
void moveAnywhere(int row, int column) {
    // The cost tables cover only the model's area, so cheapestMotion would index past them for a
    // place outside it.
    if (row < kScreenRows && column < kScreenColumns) {
        Motion motion = cheapestMotion(row, column);
        if (motion.cost != kUnknown) {
            sendMotion(motion, row, column);
            return;
        }
    }
    send(p.info->cursorAddress, row, column);
    p.now.row = row;
    p.now.column = column;
    p.now.wrapPending = false;
}

// Tests the terminal's own width, not the model's: on a terminal wider than kScreenColumns the
// model's last column causes no wrap.
bool onLastColumn(int column) { return column == p.columns - 1; }

// The cursor after glyphs went up to `last` on `row`.
void advanceAfterWrite(int row, int last) {
    if (!onLastColumn(last)) {
        p.now.row = row;
        p.now.column = last + 1;
        return;
    }
    // In the last column: a delayed wrap is pending; otherwise where the
    // cursor ends depends on the terminal, so it is taken as unknown.
    if (p.info->autoWrap && p.info->wrapDelayed) {
        p.now.row = row;
        p.now.column = last;
        p.now.wrapPending = true;
    } else {
        p.now.row = p.now.column = kUnknown;
    }
}

void placeCursor(int row, int column, bool forWrite) {
    // Only a written glyph sets off the delayed wrap, hence `forWrite`. The row must exist on the
    // terminal, since wrapping from the bottom row would scroll. p.now is left unchanged here;
    // finishWrap records the new position.
    if (forWrite && p.now.wrapPending && p.info->autoWrap && row == p.now.row + 1 && column == 0 &&
        row < p.rows) {
        return;  // the glyph wraps there by itself
    }
    // A pending wrap rules out this shortcut: the cursor reads as being in the last column, but
    // the next glyph would land on the row below.
    if (p.now.row == row && p.now.column == column && !p.now.wrapPending) return;
    Motion motion = cheapestMotion(row, column);
    if (motion.cost == kUnknown) {
        send(p.info->cursorAddress, row, column);
        p.now.row = row;
        p.now.column = column;
        p.now.wrapPending = false;
        return;
    }
    sendMotion(motion, row, column);
}

// Settles a wrap that placeCursor left to the glyph: the cursor now counts as being at the start
// of `row`. Without this p.now would still name the row above. It does nothing unless the wrap was
// pending on the row directly above.
void finishWrap(int row) {
    if (p.now.wrapPending && p.now.row == row - 1) {
        p.now.wrapPending = false;
        p.now.row = row;
        p.now.column = 0;
    }
}

// Puts the cursor at (row, column) for writing: the cheapest motion, or the
// cells between written again when that is shorter.
void reachForWrite(int row, int column, const Shown* target) {
    // Writing over cells only moves right along one row, so a bridge is tried only from a known
    // column to the left of the target with no wrap pending.
    if (!p.now.wrapPending && p.now.row == row && p.now.column != kUnknown &&
        p.now.column < column) {
        int bridge = bridgeCost(target, p.now.column, column);
        Motion motion = cheapestMotion(row, column);
        // On a tie the cells are written again. Crossing three one-byte cells costs 3 bytes, less
        // than a 4-byte ESC [ 3 C.
        if (bridge != kUnknown && (motion.cost == kUnknown || bridge <= motion.cost)) {
            for (int c = p.now.column; c < column; ++c) writeGlyph(p.glyphs[target[c].code]);
            // The last cell written lies left of `column`, so it cannot be the terminal's last
            // column and no wrap becomes pending.
            p.now.column = column;
            return;
        }
    }
    placeCursor(row, column, true);
}

// Stores the expanded length of each capability for each argument, so that cheapestMotion only
// looks costs up. It has to run again whenever p.info changes, or motions would be chosen by the
// old terminal's lengths.
void fillCostTables() {
    const TermInfo& info = *p.info;
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) p.cupCost[r][c] = costOf(info.cursorAddress, r, c);
        p.rowCost[r] = costOf(info.row, r);
        // Here the index is a distance, not a position: entry r is the cost of moving r rows, and
        // no distance costs nothing.
        p.downCost[r] = r > 0 ? costOf(info.downBy, r) : 0;
        p.upCost[r] = r > 0 ? costOf(info.upBy, r) : 0;
    }
    for (int c = 0; c < kScreenColumns; ++c) {
        p.columnCost[c] = costOf(info.column, c);
        p.rightCost[c] = c > 0 ? costOf(info.rightBy, c) : 0;
        p.leftCost[c] = c > 0 ? costOf(info.leftBy, c) : 0;
    }
    p.repeatCost[0] = p.eraseCost[0] = 0;
    // Runs up to and including kScreenColumns, because these are counts of cells and a whole row
    // is a valid count.
    for (int n = 1; n <= kScreenColumns; ++n) {
        p.eraseCost[n] = costOf(info.eraseChars, n);
        // Entry n is the cost of n more copies after a glyph already paid for, so n + 1 are
        // requested and the glyph's own byte is taken off. If five X expand to X ESC [ 4 b, 5
        // bytes, entry 4 is 4.
        int repeat = costOf(info.repeat, 'X', n + 1);
        char bytes[kSequenceMax];
        // Usable only where the expansion is the glyph, then the rest.
        bool plain = expanded(info.repeat, 'X', n + 1, bytes) > 0 && bytes[0] == 'X';
        p.repeatCost[n] = plain ? repeat - 1 : kUnknown;
    }
    // These strings take no parameters, so their plain length is the cost and they need no
    // expansion.
    p.homeCost = fixedCost(info.home);
    p.crCost = fixedCost(info.carriageReturn);
    p.elCost = fixedCost(info.eraseLine);
}

}  // namespace presenter
