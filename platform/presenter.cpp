#include "presenter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "cp437.h"

namespace {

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
Presenter p;
// The update being composed; outside Presenter, so that a copy of the state
// (to try another order of painting) leaves it be.
char out[kOutCapacity];

// ---- output -----------------------------------------------------------------

void put(const char* bytes, int count) {
    if (count <= 0) return;
    if (p.now.outLength + count > kOutCapacity) return;  // far beyond any screen's worth
    std::memcpy(out + p.now.outLength, bytes, static_cast<size_t>(count));
    p.now.outLength += count;
}

void putChar(char c) { put(&c, 1); }

// Expansions already made: an update may be composed in several orders, and
// tiparm is far dearer than a copy. Emptied when the terminal is set up.
struct Expansion {
    const char* capability = nullptr;
    int first = 0, second = 0;
    int length = 0;
    char bytes[20];
};
constexpr int kExpansionSlots = 1024;
Expansion expansions[kExpansionSlots];

int expanded(const char* capability, int first, int second, char* out) {
    if (capability == nullptr) return -1;
    auto key = reinterpret_cast<std::uintptr_t>(capability);
    Expansion& slot = expansions[(key ^ (key >> 9) ^ static_cast<std::uintptr_t>(first) * 97u ^
                                  static_cast<std::uintptr_t>(second) * 7919u) %
                                 kExpansionSlots];
    if (slot.capability == capability && slot.first == first && slot.second == second) {
        std::memcpy(out, slot.bytes, static_cast<size_t>(slot.length));
        return slot.length;
    }
    int length = expandCapability(capability, first, second, out, kSequenceMax);
    if (length >= 0 && length <= static_cast<int>(sizeof slot.bytes)) {
        slot.capability = capability;
        slot.first = first;
        slot.second = second;
        slot.length = length;
        std::memcpy(slot.bytes, out, static_cast<size_t>(length));
    }
    return length;
}

// Appends the capability; false when the terminal lacks it.
bool send(const char* capability, int first = 0, int second = 0) {
    char bytes[kSequenceMax];
    int length = expanded(capability, first, second, bytes);
    if (length < 0) return false;
    put(bytes, length);
    return true;
}

int costOf(const char* capability, int first = 0, int second = 0) {
    char bytes[kSequenceMax];
    return expanded(capability, first, second, bytes);
}

bool expandsTo(const char* capability, int first, const char* expected) {
    char bytes[kSequenceMax];
    int length = expanded(capability, first, 0, bytes);
    return length == static_cast<int>(std::strlen(expected)) &&
           std::memcmp(bytes, expected, static_cast<size_t>(length)) == 0;
}

// ---- looks ------------------------------------------------------------------

Look lookOf(const Cell& cell) {
    int fore = cell.fore, back = cell.back;
    if (p.options.ownColours) {
        if (fore < 0) fore = 7;
        if (back < 0) back = 0;
    }
    Look look;
    if (p.info->colours < 8) {
        look.reverse = back > 0;  // a coloured bar shows reversed, so it stays visible
        return look;
    }
    if (fore >= 0) {
        look.fore = kAnsiColour[fore & 7];
        if (fore >= 8) {
            if (p.brightColours) {
                look.fore = static_cast<signed char>(look.fore + 8);
            } else {
                look.bold = true;
            }
        }
    }
    if (back >= 0) look.back = kAnsiColour[back & 7];
    if (!p.defaultColours) {
        if (look.fore < 0) look.fore = 7;
        if (look.back < 0) look.back = 0;
    }
    return look;
}

void addNumber(char* out, int& length, int number) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0) out[length++] = digits[--count];
}

void addParameter(char* out, int& length, bool& first, int number) {
    if (!first) out[length++] = ';';
    first = false;
    addNumber(out, length, number);
}

int foreParameter(int fore) { return fore < 0 ? 39 : fore < 8 ? 30 + fore : 90 + fore - 8; }
int backParameter(int back) { return back < 0 ? 49 : 40 + back; }

// ECMA-48: either the attributes that differ, or a reset and those of the new look.
int ansiLookSequence(const Look& to, char* out) {
    char changed[kSequenceMax];
    int changedLength = -1;
    if (p.now.penKnown) {
        changedLength = 0;
        bool first = true;
        changed[changedLength++] = '\x1b';
        changed[changedLength++] = '[';
        if (p.now.pen.bold != to.bold)
            addParameter(changed, changedLength, first, to.bold ? 1 : 22);
        if (p.now.pen.reverse != to.reverse)
            addParameter(changed, changedLength, first, to.reverse ? 7 : 27);
        if (p.now.pen.fore != to.fore)
            addParameter(changed, changedLength, first, foreParameter(to.fore));
        if (p.now.pen.back != to.back)
            addParameter(changed, changedLength, first, backParameter(to.back));
        changed[changedLength++] = 'm';
    }
    int length = 0;
    out[length++] = '\x1b';
    out[length++] = '[';
    bool any = to.bold || to.reverse || to.fore >= 0 || to.back >= 0;
    if (any) out[length++] = ';';  // an empty first parameter: the reset
    bool first = true;
    if (to.bold) addParameter(out, length, first, 1);
    if (to.reverse) addParameter(out, length, first, 7);
    if (to.fore >= 0) addParameter(out, length, first, foreParameter(to.fore));
    if (to.back >= 0) addParameter(out, length, first, backParameter(to.back));
    out[length++] = 'm';
    if (changedLength >= 0 && changedLength < length) {
        std::memcpy(out, changed, static_cast<size_t>(changedLength));
        return changedLength;
    }
    return length;
}

// Whether the look change from the pen to `to` starts with the terminal's reset.
bool needsReset(const Look& to) {
    return !p.now.penKnown || (p.now.pen.bold && !to.bold) || (p.now.pen.reverse && !to.reverse) ||
           (p.now.pen.fore >= 0 && to.fore < 0) || (p.now.pen.back >= 0 && to.back < 0);
}

// The terminal's own strings, where its SGR is not plain ECMA-48.
int terminfoLookSequence(const Look& to, char* out) {
    const TermInfo& info = *p.info;
    int length = 0;
    auto add = [&](const char* capability, int parameter) {
        char bytes[kSequenceMax];
        int count = expanded(capability, parameter, 0, bytes);
        if (count > 0 && length + count <= kSequenceMax * 2) {
            std::memcpy(out + length, bytes, static_cast<size_t>(count));
            length += count;
        }
    };
    bool reset = needsReset(to);
    Look from = reset ? Look{} : p.now.pen;
    if (reset) {
        add(info.resetLook, 0);
        if (info.colours >= 8) add(info.defaultColours, 0);
    }
    if (to.bold && !from.bold) add(info.bold, 0);
    if (to.reverse && !from.reverse) add(info.reverse, 0);
    if (to.fore >= 0 && to.fore != from.fore) add(info.foreground, to.fore);
    if (to.back >= 0 && to.back != from.back) add(info.background, to.back);
    return length;
}

int lookCost(const Look& to) {
    if (p.now.penKnown && p.now.pen == to) return 0;
    char bytes[kSequenceMax * 2];
    return p.ansiLooks ? ansiLookSequence(to, bytes) : terminfoLookSequence(to, bytes);
}

void setLook(const Look& to) {
    if (p.now.penKnown && p.now.pen == to) return;
    char bytes[kSequenceMax * 2];
    int length = p.ansiLooks ? ansiLookSequence(to, bytes) : terminfoLookSequence(to, bytes);
    // The terminal's reset may also leave the line-drawing set.
    if (!p.ansiLooks && needsReset(to)) {
        const char* off = p.info->lineDrawingOff;
        bool leaves = off != nullptr && p.info->resetLook != nullptr &&
                      std::strstr(p.info->resetLook, off) != nullptr;
        p.now.lineDrawing = leaves ? 0 : kUnknown;
    }
    put(bytes, length);
    p.now.pen = to;
    p.now.penKnown = true;
}

void setLineDrawing(bool on) {
    if (p.now.lineDrawing == (on ? 1 : 0)) return;
    send(on ? p.info->lineDrawingOn : p.info->lineDrawingOff);
    p.now.lineDrawing = on ? 1 : 0;
}

// ---- glyphs -----------------------------------------------------------------

int utf8Encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

void prepareGlyphs() {
    const TermInfo& info = *p.info;
    std::memset(p.lineDrawingBytes, 0, sizeof p.lineDrawingBytes);
    if (info.lineDrawingOn != nullptr && info.lineDrawingOff != nullptr &&
        info.lineDrawingSet != nullptr) {
        for (const char* pair = info.lineDrawingSet; pair[0] != '\0' && pair[1] != '\0'; pair += 2)
            p.lineDrawingBytes[pair[0] & 0x7F] = pair[1];
    }
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = p.glyphs[code];
        glyph = Glyph{};
        char letter = cp437LineDrawing(static_cast<unsigned char>(code));
        char32_t unicode = cp437Glyph(static_cast<unsigned char>(code));
        if (p.options.utf8 && wcwidth(static_cast<wchar_t>(unicode)) == 1) {
            glyph.length = static_cast<unsigned char>(utf8Encode(unicode, glyph.bytes));
        } else if (letter != 0 && p.lineDrawingBytes[letter & 0x7F] != 0) {
            glyph.bytes[0] = p.lineDrawingBytes[letter & 0x7F];
            glyph.lineDrawing = true;
        } else {
            glyph.bytes[0] = cp437Ascii(static_cast<unsigned char>(code));
        }
        glyph.blank = !glyph.lineDrawing && glyph.length == 1 && glyph.bytes[0] == ' ';
        p.repeatable[code] =
            info.repeat != nullptr && (glyph.length == 1 || p.options.repeatAnyGlyph);
    }
}

// ---- cursor motion ----------------------------------------------------------

// The capability repeated `count` times, or the one with a count, whichever
// is shorter; kUnknown when neither exists.
int stepCost(const char* single, const int* byCount, int count) {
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
    if (cost == kUnknown || (best.cost != kUnknown && cost >= best.cost)) return;
    best = Motion{cost, absolute, vertical, horizontal};
}

// The cheapest way from the cursor to (row, column), both 0-based in the model's area.
Motion cheapestMotion(int row, int column) {
    Motion best;
    consider(best, p.cupCost[row][column], true, kStay, kNone);
    if (row == 0 && column == 0) consider(best, p.homeCost, true, kStay, kNone);
    if (p.now.row == kUnknown || p.now.column == kUnknown || p.now.wrapPending) return best;
    const TermInfo& info = *p.info;
    struct Option {
        int cost;
        int kind;
    };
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
    horizontals[horizontalCount++] = {p.columnCost[column] > 0 ? p.columnCost[column] : kUnknown,
                                      kColumnAddress};
    if (column == 0) horizontals[horizontalCount++] = {p.crCost, kReturn};
    if (column > 0 && column != p.now.column)
        horizontals[horizontalCount++] = {
            sumOrUnknown(p.crCost, stepCost(info.right, p.rightCost, column)), kReturnRight};
    for (int v = 0; v < verticalCount; ++v)
        for (int h = 0; h < horizontalCount; ++h)
            consider(best, sumOrUnknown(verticals[v].cost, horizontals[h].cost), false,
                     static_cast<Vertical>(verticals[v].kind),
                     static_cast<Horizontal>(horizontals[h].kind));
    return best;
}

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

// Absolute, for places outside the model's area (below it, on a taller terminal).
void moveAnywhere(int row, int column) {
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

// ---- cells ------------------------------------------------------------------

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

void moveTo(int row, int column, bool forWrite) {
    if (forWrite && p.now.wrapPending && p.info->autoWrap && row == p.now.row + 1 && column == 0 &&
        row < p.rows) {
        return;  // the glyph wraps there by itself
    }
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

void finishWrap(int row) {
    if (p.now.wrapPending && p.now.row == row - 1) {
        p.now.wrapPending = false;
        p.now.row = row;
        p.now.column = 0;
    }
}

// The same glyph in the same look (a blank's foreground counts too: a
// terminal keeps it, and a program may ask for it).
bool sameOnScreen(const Shown& a, const Shown& b) {
    const Glyph& ga = p.glyphs[a.code];
    const Glyph& gb = p.glyphs[b.code];
    return a.look == b.look && ga.length == gb.length && ga.lineDrawing == gb.lineDrawing &&
           std::memcmp(ga.bytes, gb.bytes, ga.length) == 0;
}

// Bytes to write the unchanged cells row[from..to) again with the pen as it
// is, or kUnknown when one of them needs another look or set.
int bridgeCost(const Shown* target, int from, int to) {
    if (!p.now.penKnown) return kUnknown;
    int cost = 0;
    for (int c = from; c < to; ++c) {
        const Glyph& glyph = p.glyphs[target[c].code];
        if (!(target[c].look == p.now.pen) ||
            (!glyph.blank && (glyph.lineDrawing ? 1 : 0) != p.now.lineDrawing))
            return kUnknown;
        cost += glyph.length;
    }
    return cost;
}

void writeGlyph(const Glyph& glyph) { put(glyph.bytes, glyph.length); }

// Puts the cursor at (row, column) for writing: the cheapest motion, or the
// cells between written again when that is shorter.
void reachForWrite(int row, int column, const Shown* target) {
    if (!p.now.wrapPending && p.now.row == row && p.now.column != kUnknown &&
        p.now.column < column) {
        int bridge = bridgeCost(target, p.now.column, column);
        Motion motion = cheapestMotion(row, column);
        if (bridge != kUnknown && (motion.cost == kUnknown || bridge <= motion.cost)) {
            for (int c = p.now.column; c < column; ++c) writeGlyph(p.glyphs[target[c].code]);
            p.now.column = column;
            return;
        }
    }
    moveTo(row, column, true);
}

constexpr unsigned char kAnyLook = 255;

// Brings the row to `target`; with `only`, just the cells whose `lookIndex`
// is `only`, and just the stretches that start in columns [first, last) or
// right where the one before ended.
void updateRow(int row, const Shown* target, const unsigned char* lookIndex = nullptr,
               unsigned char only = kAnyLook, int first = 0, int last = kScreenColumns) {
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
        // The stretch of cells just like this one; the last of them that changed.
        int end = column + 1, lastChanged = column;
        while (end < kScreenColumns && sameOnScreen(target[end], cell) && !unwritable(row, end)) {
            if (!sameOnScreen(shown[end], cell)) lastChanged = end;
            ++end;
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
            moveTo(row, column, false);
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

// The terminal cleared, the cursor at home: in `back` where erasing paints
// the background, else in the terminal's own colours.
void clearAll(signed char back = -1) {
    Look look;
    if (p.info->eraseInColour) look.back = back;
    setLook(look);
    send(p.info->clearScreen);
    // The line-drawing set made ready, where the terminal needs that first.
    if (!p.options.utf8 && send(p.info->lineDrawingEnable)) p.now.lineDrawing = kUnknown;
    for (auto& row : p.now.shown)
        for (Shown& cell : row) cell = Shown{' ', Look{-1, look.back, false, false}};
    p.now.row = p.now.column = 0;
    p.now.wrapPending = false;
    p.now.shownValid = true;
}

bool rowsAlike(const Shown* a, const Shown* b) {
    for (int c = 0; c < kScreenColumns; ++c)
        if (!sameOnScreen(a[c], b[c])) return false;
    return true;
}

// Where the model scrolled up by whole rows since the last update (setup's
// scrolling screen), one line feed per row at the bottom moves what is shown.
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
    moveTo(rowCount - 1, 0, false);
    for (int i = 0; i < bestShift; ++i) putChar('\n');
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < kScreenColumns; ++c)
            p.now.shown[r][c] = r + bestShift < rowCount ? p.now.shown[r + bestShift][c] : Shown{};
}

void setCursorVisible(bool visible) {
    if (p.now.cursorVisible == (visible ? 1 : 0)) return;
    send(visible ? p.info->showCursor : p.info->hideCursor);
    p.now.cursorVisible = visible ? 1 : 0;
}

void fillCostTables() {
    const TermInfo& info = *p.info;
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) p.cupCost[r][c] = costOf(info.cursorAddress, r, c);
        p.rowCost[r] = costOf(info.row, r);
        p.downCost[r] = r > 0 ? costOf(info.downBy, r) : 0;
        p.upCost[r] = r > 0 ? costOf(info.upBy, r) : 0;
    }
    for (int c = 0; c < kScreenColumns; ++c) {
        p.columnCost[c] = costOf(info.column, c);
        p.rightCost[c] = c > 0 ? costOf(info.rightBy, c) : 0;
        p.leftCost[c] = c > 0 ? costOf(info.leftBy, c) : 0;
    }
    p.repeatCost[0] = p.eraseCost[0] = 0;
    for (int n = 1; n <= kScreenColumns; ++n) {
        p.eraseCost[n] = costOf(info.eraseChars, n);
        int repeat = costOf(info.repeat, 'X', n + 1);
        char bytes[kSequenceMax];
        // Usable only where the expansion is the glyph, then the rest.
        bool plain = expanded(info.repeat, 'X', n + 1, bytes) > 0 && bytes[0] == 'X';
        p.repeatCost[n] = plain ? repeat - 1 : kUnknown;
    }
    p.homeCost = fixedCost(info.home);
    p.crCost = fixedCost(info.carriageReturn);
    p.elCost = fixedCost(info.eraseLine);
}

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
               const unsigned char (*lookIndex)[kScreenColumns], unsigned char only) {
    if (!byColumns) {
        for (int r = 0; r < rowCount; ++r) updateRow(r, target[r], lookIndex[r], only);
        return;
    }
    for (int c = 0; c < kScreenColumns; ++c)
        for (int r = 0; r < rowCount; ++r)
            if (lookIndex[r][c] == only && !sameOnScreen(p.now.shown[r][c], target[r][c]))
                updateRow(r, target[r], lookIndex[r], only, c, c + 1);
}

// The looks one after the other in `order`, each look's cells by rows or by
// columns, whichever is shorter for it.
void paintByLooks(const Shown (*target)[kScreenColumns], int rowCount,
                  const unsigned char (*lookIndex)[kScreenColumns], const unsigned char* order,
                  int lookCount) {
    static Presenter::Now look, byRows;
    static char byRowsBytes[kOutCapacity];
    for (int i = 0; i < lookCount; ++i) {
        int lookStart = p.now.outLength;
        look = p.now;
        paintLook(false, target, rowCount, lookIndex, order[i]);
        byRows = p.now;
        int rowsLength = p.now.outLength - lookStart;
        std::memcpy(byRowsBytes, out + lookStart, static_cast<size_t>(rowsLength));
        p.now = look;
        paintLook(true, target, rowCount, lookIndex, order[i]);
        if (p.now.outLength - lookStart >= rowsLength) {
            p.now = byRows;
            std::memcpy(out + lookStart, byRowsBytes, static_cast<size_t>(rowsLength));
        }
    }
}

// Every changed cell, in whichever order sends fewest bytes: row by row, or
// look by look (all cells of one look, then the next), which trades colour
// changes for cursor motion; the looks in screen order or with the one in
// force first (a Down's marker and description bar then take turns being
// first, one colour change less); each look's cells by rows or by columns,
// where a frame's side (one look down many rows) costs a line feed and a
// backspace a row.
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
        std::memcpy(bestBytes, out + start, static_cast<size_t>(p.now.outLength - start));
    };
    keepIfShortest(true);

    unsigned char order[kMaxLooks];
    for (int i = 0; i < lookCount; ++i) order[i] = static_cast<unsigned char>(i);
    p.now = before;
    paintByLooks(target, rowCount, lookIndex, order, lookCount);
    keepIfShortest(false);
    int inForce = 1;
    while (inForce < lookCount && !(before.penKnown && looks[inForce] == before.pen)) ++inForce;
    if (inForce < lookCount) {
        std::rotate(order, order + inForce, order + inForce + 1);
        p.now = before;
        paintByLooks(target, rowCount, lookIndex, order, lookCount);
        keepIfShortest(false);
    }
    p.now = best;
    std::memcpy(out + start, bestBytes, static_cast<size_t>(best.outLength - start));
}

}  // namespace

void startPresenter(const TermInfo& info, const PresenterOptions& options, int columns, int rows) {
    p.info = &info;
    p.options = options;
    for (Expansion& slot : expansions) slot = Expansion{};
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
    if (model.cursorShown) {
        int row = model.row - firstRow;
        if (row >= 0 && row < rowCount) moveTo(row, model.column - 1, false);
        setCursorVisible(true);
    } else if (model.focusRow > 0) {
        // Hidden, it still rests on the selected line: screen readers and
        // braille displays follow it.
        int row = model.focusRow - firstRow;
        if (row >= 0 && row < rowCount) moveTo(row, model.focusColumn - 1, false);
    }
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
        if (modelCursorShown) moveTo(row, column, false);
    } else if (p.now.notice) {
        put("\r\n", 2);
    } else if (model.cursorShown && modelCursorShown) {
        moveTo(row, column, false);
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
    return out;
}

void clearComposed() { p.now.outLength = 0; }
