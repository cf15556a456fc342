// Paint orders: the update composed in several orders from the same state,
// the shortest kept.
#include <algorithm>
#include <cstring>

#include "state.h"

namespace presenter {

namespace {

constexpr int kMaxLooks = 64;

// Each changed cell's look as an index into `looks`, in screen order of their
// first cell; kAnyLook for the cells already right. Returns how many looks,
// kUnknown past kMaxLooks.
int changedLooks(const Shown (*target)[kScreenColumns], int rowCount, Look* looks,
                 unsigned char (*lookIndex)[kScreenColumns]) {
    int count = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kScreenColumns; ++c) {
            lookIndex[r][c] = kAnyLook;
            if (sameOnScreen(p.now.shown[r][c], target[r][c])) continue;
            int i = 0;
            while (i < count && !(looks[i] == target[r][c].look)) ++i;
            if (i == kMaxLooks) return kUnknown;
            if (i == count) looks[count++] = target[r][c].look;
            lookIndex[r][c] = static_cast<unsigned char>(i);
        }
    return count;
}

// The cells of look `only` row by row, or with `byColumns` column by column,
// each stretch where it starts.
void paintLook(bool byColumns, const Shown (*target)[kScreenColumns], int rowCount,
               const unsigned char (*lookIndex)[kScreenColumns], unsigned char only,
               const bool* later) {
    if (!byColumns) {
        for (int r = 0; r < rowCount; ++r)
            updateRow(r, target[r], lookIndex[r], only, 0, kScreenColumns, later);
        return;
    }
    for (int c = 0; c < kScreenColumns; ++c)
        for (int r = 0; r < rowCount; ++r)
            if (lookIndex[r][c] == only && !sameOnScreen(p.now.shown[r][c], target[r][c]))
                updateRow(r, target[r], lookIndex[r], only, c, c + 1, later);
}

// The looks one after the other in `order`, each look's cells by rows or by
// columns, whichever is shorter for it; with `overpaint`, over the cells of
// the looks still to come where that keeps a stretch going.
void paintByLooks(const Shown (*target)[kScreenColumns], int rowCount,
                  const unsigned char (*lookIndex)[kScreenColumns], const unsigned char* order,
                  int lookCount, bool overpaint) {
    static Presenter::Now look, byRows;
    static char byRowsBytes[kOutCapacity];
    bool later[kMaxLooks] = {};
    for (int i = 0; i < lookCount; ++i) later[order[i]] = overpaint;
    for (int i = 0; i < lookCount; ++i) {
        later[order[i]] = false;
        const bool* over = overpaint ? later : nullptr;
        int lookStart = p.now.outLength;
        look = p.now;
        paintLook(false, target, rowCount, lookIndex, order[i], over);
        byRows = p.now;
        int rowsLength = p.now.outLength - lookStart;
        std::memcpy(byRowsBytes, composed + lookStart, static_cast<size_t>(rowsLength));
        p.now = look;
        paintLook(true, target, rowCount, lookIndex, order[i], over);
        if (p.now.outLength - lookStart >= rowsLength) {
            p.now = byRows;
            std::memcpy(composed + lookStart, byRowsBytes, static_cast<size_t>(rowsLength));
        }
    }
}

}  // namespace

signed char commonestBlankBack(const Shown (*target)[kScreenColumns], int rowCount) {
    int counts[9] = {};
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kScreenColumns; ++c)
            if (p.glyphs[target[r][c].code].blank && !target[r][c].look.reverse)
                ++counts[target[r][c].look.back + 1];
    int best = 0;
    for (int i = 1; i < 9; ++i)
        if (counts[i] > counts[best]) best = i;
    return static_cast<signed char>(best - 1);
}

// Every changed cell, in whichever order sends fewest bytes: row by row, or
// look by look (all cells of one look, then the next), which trades colour
// changes for cursor motion; the looks in screen order or with the one in
// force first (a Down's marker and description bar then take turns being
// first, one colour change less); each look's cells by rows or by columns,
// where a frame's side (one look down many rows) costs a line feed and a
// backspace a row; and each of the last two again with a look's stretches
// painting over the cells of looks still to come (a frame's line REP'd
// across its title, a pane's blanks erased across its text).
void paintCheapest(const Shown (*target)[kScreenColumns], int rowCount) {
    Look looks[kMaxLooks];
    static unsigned char lookIndex[kScreenRows][kScreenColumns];
    int lookCount = changedLooks(target, rowCount, looks, lookIndex);
    if (lookCount <= 1) {
        for (int r = 0; r < rowCount; ++r) updateRow(r, target[r]);
        return;
    }
    static Presenter::Now before, best;
    static char bestBytes[kOutCapacity];
    int start = p.now.outLength;
    before = p.now;
    for (int r = 0; r < rowCount; ++r) updateRow(r, target[r]);
    auto keepIfShortest = [&](bool first) {
        if (!first && p.now.outLength >= best.outLength) return;
        best = p.now;
        std::memcpy(bestBytes, composed + start, static_cast<size_t>(p.now.outLength - start));
    };
    keepIfShortest(true);

    unsigned char order[kMaxLooks];
    for (int i = 0; i < lookCount; ++i) order[i] = static_cast<unsigned char>(i);
    int inForce = 1;
    while (inForce < lookCount && !(before.penKnown && looks[inForce] == before.pen)) ++inForce;
    for (bool overpaint : {false, true}) {
        p.now = before;
        paintByLooks(target, rowCount, lookIndex, order, lookCount, overpaint);
        keepIfShortest(false);
        if (inForce < lookCount) {
            unsigned char rotated[kMaxLooks];
            std::memcpy(rotated, order, static_cast<size_t>(lookCount));
            std::rotate(rotated, rotated + inForce, rotated + inForce + 1);
            p.now = before;
            paintByLooks(target, rowCount, lookIndex, rotated, lookCount, overpaint);
            keepIfShortest(false);
        }
    }
    p.now = best;
    std::memcpy(composed + start, bestBytes, static_cast<size_t>(best.outLength - start));
}

}  // namespace presenter
