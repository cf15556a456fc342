/*
 * Prices the change from one screen to another in bytes of xterm output. The walk goes over the
 * new screen row by row, groups neighbouring changed cells into runs and carries a simulated
 * cursor and pen from each run to the next. Each run is charged the cheapest of several cursor
 * routes, its glyphs in UTF-8, and the shorter of two SGR sequences wherever the pen changes.
 * Positions are zero-based here but one-based on the wire, hence the + 1 before digits are
 * counted. No state outlives a call.
 */
#include "wirecost.h"

#include <algorithm>
#include <vector>

namespace {

// Expects n >= 0; zero counts as one digit.
int digits(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// ESC [ n X with n left out when it is 1.
int countedMove(int n) { return n == 1 ? 3 : 3 + digits(n); }

// Coordinates equal to 1 are left out, since the terminal assumes them: row 9, column 0 is ESC [
// 10 H, 5 bytes.
int cupCost(int row, int column) {
    if (row == 0 && column == 0) return 3;            // ESC [ H
    if (column == 0) return 3 + digits(row + 1);      // ESC [ r H
    if (row == 0) return 4 + digits(column + 1);      // ESC [ ; c H
    return 4 + digits(row + 1) + digits(column + 1);  // ESC [ r ; c H
}

// Within one row.
int horizontalCost(int from, int to, bool backspaceOk) {
    if (from == to) return 0;
    int best = to == 0 ? 3 : 3 + digits(to + 1);             // CHA
    if (to == 0) best = std::min(best, 1);                   // CR
    if (to > 0) best = std::min(best, 1 + countedMove(to));  // CR, CUF
    if (to > from) best = std::min(best, countedMove(to - from));
    if (to < from) {
        best = std::min(best, countedMove(from - to));
        // BS costs one byte a column, so going from 10 to 7 takes 3 bytes against 4 for CUB or
        // CHA.
        if (backspaceOk) best = std::min(best, from - to);
    }
    return best;
}

// Within one column.
int verticalCost(int from, int to) {
    if (from == to) return 0;
    int best = to == 0 ? 3 : 3 + digits(to + 1);                                      // VPA
    if (to > from) best = std::min({best, to - from, countedMove(to - from)});        // LF, CUD
    // RI is two bytes a row: it wins for one row up (2 against 3), while CUU is no dearer from two
    // rows on.
    if (to < from) best = std::min({best, 2 * (from - to), countedMove(from - to)});  // RI, CUU
    return best;
}

// Negative means the default colour, 8 to 15 the bright set, 16 and up the indexed form. Colour 12
// gives "94" as foreground and "104" as background.
std::string colourParameter(int colour, bool fore) {
    if (colour < 0) return fore ? "39" : "49";
    std::string out = colour < 8    ? (fore ? "3" : "4")
                      : colour < 16 ? (fore ? "9" : "10")
                                    : (fore ? "38;5;" : "48;5;");
    out.append(std::to_string(colour < 8 || colour >= 16 ? colour : colour - 8));
    return out;
}

void addFlag(std::vector<std::string>& out, bool from, bool to, const char* on, const char* off) {
    if (from != to) out.push_back(to ? on : off);
}

// The parameters that change `from` into `to`, one per differing attribute.
std::vector<std::string> changes(const VtPen& from, const VtPen& to) {
    std::vector<std::string> out;
    if (from.fore != to.fore) out.push_back(colourParameter(to.fore, true));
    if (from.back != to.back) out.push_back(colourParameter(to.back, false));
    if (from.bold != to.bold || from.dim != to.dim) {
        // 22 ends both bold and dim.
        if ((from.bold && !to.bold) || (from.dim && !to.dim)) {
            // Whichever of the two stays must be set again after 22: bold and dim to bold alone
            // gives "22;1".
            out.push_back("22");
            if (to.bold) out.push_back("1");
            if (to.dim) out.push_back("2");
        } else {
            if (to.bold && !from.bold) out.push_back("1");
            if (to.dim && !from.dim) out.push_back("2");
        }
    }
    addFlag(out, from.italic, to.italic, "3", "23");
    addFlag(out, from.underline, to.underline, "4", "24");
    addFlag(out, from.blink, to.blink, "5", "25");
    addFlag(out, from.reverse, to.reverse, "7", "27");
    addFlag(out, from.invisible, to.invisible, "8", "28");
    return out;
}

std::string joined(const std::vector<std::string>& parameters) {
    std::string out;
    for (const std::string& p : parameters) {
        if (!out.empty()) out += ';';
        out += p;
    }
    return out;
}

}  // namespace

std::string renditionSequence(const VtPen& from, const VtPen& to) {
    // Needed because an empty parameter list would yield ESC [ m, which resets the pen instead of
    // leaving it alone.
    if (from == to) return {};
    std::string incremental = "\x1b[";
    incremental.append(joined(changes(from, to))).append("m");
    std::vector<std::string> fresh = changes(VtPen{}, to);
    // The empty parameter before the semicolon counts as 0, a reset, and saves a byte. From bold,
    // reverse, colour 1 to plain colour 2, ESC [ ;32m takes 6 bytes against 11 for ESC [
    // 32;22;27m.
    std::string reset = fresh.empty() ? "\x1b[" : "\x1b[;";
    reset.append(joined(fresh)).append("m");
    return reset.size() < incremental.size() ? reset : incremental;
}

int renditionCost(const VtPen& from, const VtPen& to) {
    return static_cast<int>(renditionSequence(from, to).size());
}

int moveCost(int fromRow, int fromColumn, bool wrapPending, int toRow, int toColumn, int columns,
             int rows) {
    if (wrapPending) {
        // The cursor shows in the last column; the next glyph lands on the next row.
        if (toRow == fromRow && toColumn == columns - 1) return 0;
        // Free only above the last row, where the wrap would scroll the screen.
        if (toRow == fromRow + 1 && toColumn == 0 && fromRow + 1 < rows) return 0;
    } else if (fromRow == toRow && fromColumn == toColumn) {
        return 0;
    }
    int best = cupCost(toRow, toColumn);
    // A pending wrap leaves the cursor in the last column; BS there is not portable.
    int column = wrapPending ? columns - 1 : fromColumn;
    // Backspace is ruled out only while a wrap is pending and the row stays the same.
    best = std::min(best, verticalCost(fromRow, toRow) +
                              horizontalCost(column, toColumn, !wrapPending || fromRow != toRow));
    // CR first, then down: the CR LF pair.
    if (toRow != fromRow)
        best = std::min(best, 1 + verticalCost(fromRow, toRow) + horizontalCost(0, toColumn, true));
    return best;
}

// Both screens must have the same size, as `before` is read at every position of `after`. With
// `bridgeGaps`, rewritten gap cells count as moveBytes, not as glyphBytes or changedCells.
WireBound lowerBound(const VtScreen& before, const VtPen& penBefore, const VtScreen& after,
                     bool bridgeGaps) {
    WireBound bound;
    int row = before.row, column = before.column;
    bool wrapPending = false;
    VtPen pen = penBefore;
    for (int r = 0; r < after.rows; ++r) {
        for (int c = 0; c < after.columns; ++c) {
            if (before.at(r, c) == after.at(r, c)) continue;
            int end = c;
            while (end + 1 < after.columns && !(before.at(r, end + 1) == after.at(r, end + 1)))
                ++end;
            ++bound.runs;
            int move = moveCost(row, column, wrapPending, r, c, after.columns, after.rows);
            if (bridgeGaps && !wrapPending && row == r && column < c) {
                // Writing the unchanged cells again may be cheaper than moving over them.
                long rewrite = 0;
                // Stops as soon as rewriting is no cheaper than the move. Two unchanged ASCII
                // cells in the current pen cost 2 bytes against 4 for ESC [ 2C.
                for (int k = column; k < c && rewrite < move; ++k) {
                    const VtCell& gap = after.at(r, k);
                    // A gap cell in another pen adds the whole price of the move, which rules
                    // rewriting out.
                    rewrite += gap.pen == pen ? static_cast<long>(utf8(gap.glyph).size()) : move;
                }
                if (rewrite < move) move = static_cast<int>(rewrite);
            }
            bound.moveBytes += move;
            for (int k = c; k <= end; ++k) {
                const VtCell& cell = after.at(r, k);
                if (!(cell.pen == pen)) {
                    ++bound.colourChanges;
                    bound.colourBytes += renditionCost(pen, cell.pen);
                    // The pen outlasts the run, so a next run in the same colours pays nothing for
                    // them.
                    pen = cell.pen;
                }
                ++bound.changedCells;
                bound.glyphBytes += static_cast<long>(utf8(cell.glyph).size());
            }
            row = r;
            // A run that reaches the last column leaves the cursor there with the wrap pending, so
            // a run starting the next row is reached for 0 bytes.
            wrapPending = end == after.columns - 1;
            column = wrapPending ? end : end + 1;
            c = end;
        }
    }
    // The cursor must end where the new screen has it, so a bare cursor move still costs bytes
    // though no cell changed.
    bound.moveBytes +=
        moveCost(row, column, wrapPending, after.row, after.column, after.columns, after.rows);
    return bound;
}
