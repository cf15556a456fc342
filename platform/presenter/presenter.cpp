#include "presenter.h"

#include <cstring>

#include "state.h"

using namespace presenter;

namespace {

void setCursorVisible(bool visible) {
    if (p.now.cursorVisible == (visible ? 1 : 0)) return;
    send(visible ? p.info->showCursor : p.info->hideCursor);
    p.now.cursorVisible = visible ? 1 : 0;
}

// Where every update ends, with the cursor: shown, at the model's cursor;
// hidden, on the model's focus where it has one.
void endUpdate(const Screen& model, int firstRow, int rowCount) {
    if (model.cursorShown) {
        int row = model.row - firstRow;
        if (row >= 0 && row < rowCount) placeCursor(row, model.column - 1, false);
        setCursorVisible(true);
    } else if (model.focusRow > 0) {
        // Hidden, it still rests on the selected line: screen readers and
        // braille displays follow it.
        int row = model.focusRow - firstRow;
        if (row >= 0 && row < rowCount) placeCursor(row, model.focusColumn - 1, false);
    }
}

}  // namespace

void startPresenter(const TermInfo& info, const PresenterOptions& options, int columns, int rows) {
    p.info = &info;
    p.options = options;
    forgetExpansions();
    p.brightColours = info.colours >= 16;
    p.defaultColours = info.colours >= 8 && info.defaultColours != nullptr;
    p.ansiLooks = info.colours >= 8 && expandsTo(info.foreground, 1, "\x1b[31m") &&
                  expandsTo(info.background, 1, "\x1b[41m") &&
                  (!p.brightColours || expandsTo(info.foreground, 9, "\x1b[91m")) &&
                  (info.bold == nullptr || std::strcmp(info.bold, "\x1b[1m") == 0) &&
                  (info.reverse == nullptr || std::strcmp(info.reverse, "\x1b[7m") == 0) &&
                  (!p.defaultColours || std::strcmp(info.defaultColours, "\x1b[39;49m") == 0);
    prepareGlyphs();
    fillCostTables();
    forgetShown(columns, rows);
}

namespace {

// The code whose glyph the probe repeats for the multi-byte case: a frame's line.
constexpr unsigned char kProbeGlyph = 0xCD;

// The glyph written and REP'd once more; false where REP cannot be composed.
bool probeRepeat(const Glyph& glyph) {
    char bytes[kSequenceMax];
    int length = expanded(p.info->repeat, 'X', 2, bytes);
    if (length < 1 || bytes[0] != 'X') return false;
    writeGlyph(glyph);
    put(bytes + 1, length - 1);
    return true;
}

}  // namespace

int composeRepeatProbe() {
    if (p.info->repeat == nullptr || p.info->cursorRequest == nullptr) return 0;
    // From the second row's start (a report of row 1 would read as F3): the
    // frame glyph, where it is more than a byte, then a letter, each REP'd
    // once, then where the cursor is.
    if (!send(p.info->cursorAddress, 1, 0)) return 0;
    const Glyph& glyph = p.glyphs[kProbeGlyph];
    p.probeMulti = glyph.length > 1 && probeRepeat(glyph);
    Glyph letter;
    letter.bytes[0] = 'X';
    if (!probeRepeat(letter)) return 0;
    send(p.info->cursorRequest);
    p.now.row = p.now.column = kUnknown;
    p.now.shownValid = false;
    return 1;
}

void settleRepeat(const int* columns, int count) {
    // Each glyph REP'd once takes two columns, one where REP does nothing
    // (tmux repeats a one-byte character only): from the first column the
    // cursor ends in the fifth, the fourth, or the third.
    int column = count >= 1 ? columns[0] : 0;
    int full = p.probeMulti ? 5 : 3;
    p.options.repeatMultiByte = p.probeMulti && column == full;
    p.options.repeatOneByte = column == full || (p.probeMulti && column == full - 1);
    prepareGlyphs();
}

void forgetShown(int columns, int rows) {
    p.columns = columns;
    p.rows = rows < kMaxRows ? rows : kMaxRows;
    p.now.shownValid = false;
    p.now.penKnown = false;
    p.now.lineDrawing = kUnknown;
    p.now.row = p.now.column = kUnknown;
    p.now.wrapPending = false;
    p.now.cursorVisible = kUnknown;
}

void composeUpdate(const Screen& model, int firstRow, int rowCount) {
    static Shown target[kScreenRows][kScreenColumns];
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kScreenColumns; ++c) {
            const Cell& cell = model.cells[firstRow - 1 + r][c];
            target[r][c] = Shown{cell.code, lookOf(cell)};
        }
    if (!model.cursorShown) setCursorVisible(false);
    if (!p.now.shownValid || p.now.notice) {
        p.now.notice = false;
        // Where the model fills the terminal, cleared in its commonest
        // background: those blanks are then right already.
        signed char back = -1;
        if (p.columns == kScreenColumns && p.rows == rowCount)
            back = commonestBlankBack(target, rowCount);
        clearAll(back);
    } else {
        scrollWhereShorter(target, rowCount);
    }
    paintCheapest(target, rowCount);
    p.now.shownRows = rowCount;
    endUpdate(model, firstRow, rowCount);
}

void composeLastUpdate(const Screen& model, int firstRow, int rowCount) {
    for (int r = 0; r < rowCount; ++r)
        for (const Cell& cell : model.cells[firstRow - 1 + r])
            if (!p.glyphs[cell.code].blank) {
                composeUpdate(model, firstRow, rowCount);
                return;
            }
    if (!model.cursorShown) setCursorVisible(false);
    p.now.notice = false;
    clearAll();
    p.now.shownRows = rowCount;
}

void composeNotice(const char* const* lines, int count) {
    setCursorVisible(true);
    setLineDrawing(false);
    clearAll();
    p.now.shownValid = false;
    p.now.notice = true;
    for (int i = 0; i < count; ++i) {
        if (i > 0) put("\r\n", 2);
        put(lines[i], static_cast<int>(std::strlen(lines[i])));
    }
    p.now.shownRows = count;
    p.now.row = p.now.column = kUnknown;
}

void composeRestore(const Screen& model, int firstRow, CursorEnd end) {
    if (p.now.lineDrawing != 0) send(p.info->lineDrawingOff);
    p.now.lineDrawing = 0;
    if (!p.now.penKnown || !(p.now.pen == Look{}) || !p.ansiLooks) {
        if (p.ansiLooks) {
            put("\x1b[m", 3);
        } else {
            send(p.info->resetLook);
            if (p.info->colours >= 8) send(p.info->defaultColours);
        }
    }
    p.now.pen = Look{};
    p.now.penKnown = true;
    int row = model.row - firstRow, column = model.column - 1;
    bool modelCursorShown = !p.now.notice && p.now.shownValid && row >= 0 && row < p.now.shownRows;
    if (end == CursorEnd::kModelCursor) {
        if (modelCursorShown) placeCursor(row, column, false);
    } else if (p.now.notice) {
        put("\r\n", 2);
    } else if (model.cursorShown && modelCursorShown) {
        placeCursor(row, column, false);
        if (column > 0) put("\r\n", 2);
    } else if (p.now.shownRows < p.rows) {
        moveAnywhere(p.now.shownRows, 0);
    } else {
        moveAnywhere(p.rows - 1, 0);
        put("\r\n", 2);
    }
    setCursorVisible(true);
    p.now.row = p.now.column = kUnknown;
}

int composeSuddenEnd(char* out, int capacity, int lastRow) {
    const TermInfo& info = *p.info;
    int length = 0;
    auto add = [&](const char* capability, int first, int second) {
        char bytes[kSequenceMax];
        int count = expanded(capability, first, second, bytes);
        if (count <= 0 || length + count > capacity) return;
        std::memcpy(out + length, bytes, static_cast<size_t>(count));
        length += count;
    };
    add(info.lineDrawingOff, 0, 0);
    add(info.resetLook, 0, 0);
    if (info.colours >= 8) add(info.defaultColours, 0, 0);
    add(info.showCursor, 0, 0);
    add(info.cursorAddress, lastRow - 1, 0);
    if (length + 2 <= capacity) {
        out[length++] = '\r';
        out[length++] = '\n';
    }
    return length;
}

void composeText(const char* text) { put(text, static_cast<int>(std::strlen(text))); }

const char* composedBytes(int& count) {
    count = p.now.outLength;
    return composed;
}

void clearComposed() { p.now.outLength = 0; }
