// Looks: a cell's colours and attributes as the terminal shows them, and the
// shortest sequence from the look in force to another.
#include <cstring>

#include "state.h"

namespace presenter {

namespace {

// Appends `number` in decimal at out[length] and moves `length` on. Digits come out lowest first
// and are copied back in reverse; the do loop makes 0 give one digit. `number` must not be
// negative.
void addNumber(char* out, int& length, int number) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0) out[length++] = digits[--count];
}

// `first` is shared by the calls that build one sequence: it holds back the semicolon before the
// first parameter and is cleared here for those that follow.
void addParameter(char* out, int& length, bool& first, int number) {
    if (!first) out[length++] = ';';
    first = false;
    addNumber(out, length, number);
}

// Negative means the terminal's default colour, 39. Colours 0 to 7 give 30 to 37 and 8 to 15 give
// 90 to 97, so 12 becomes 94.
int foreParameter(int fore) { return fore < 0 ? 39 : fore < 8 ? 30 + fore : 90 + fore - 8; }
int backParameter(int back) { return back < 0 ? 49 : 40 + back; }

// ECMA-48: either the attributes that differ, or a reset and those of the new look.
int ansiLookSequence(const Look& to, char* out) {
    char changed[kSequenceMax];
    int changedLength = -1;
    // The difference can only be built from a known pen, and -1 marks that there is none. The pen
    // must also differ from `to`: with no parameter added this would be ESC [ m, which is a reset.
    // Both callers return early when the two are equal.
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
    // The second candidate needs no knowledge of the pen. For a plain look it is just ESC [ m, 3
    // bytes, where dropping bold and both colours one by one takes ESC [ 22;39;49 m, 11 bytes.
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
    // From yellow on blue to green on blue the difference, ESC [ 32 m, has 5 bytes and beats the 9
    // of ESC [ ;32;44 m. On a tie the reset form is kept.
    if (changedLength >= 0 && changedLength < length) {
        std::memcpy(out, changed, static_cast<size_t>(changedLength));
        return changedLength;
    }
    return length;
}

// Whether the look change from the pen to `to` starts with the terminal's reset.
bool needsReset(const Look& to) {
    // The terminfo path has no string that ends only bold, only reverse or only one colour, so
    // dropping any of them means resetting and building the new look up again.
    return !p.now.penKnown || (p.now.pen.bold && !to.bold) || (p.now.pen.reverse && !to.reverse) ||
           (p.now.pen.fore >= 0 && to.fore < 0) || (p.now.pen.back >= 0 && to.back < 0);
}

// The terminal's own strings, where its SGR is not plain ECMA-48.
int terminfoLookSequence(const Look& to, char* out) {
    const TermInfo& info = *p.info;
    int length = 0;
    // A capability that is missing, fails to expand or no longer fits is left out, and the rest of
    // the sequence is still built. The limit matches the buffers of lookCost and setLook.
    auto add = [&](const char* capability, int parameter) {
        char bytes[kSequenceMax];
        int count = expanded(capability, parameter, 0, bytes);
        if (count > 0 && length + count <= kSequenceMax * 2) {
            std::memcpy(out + length, bytes, static_cast<size_t>(count));
            length += count;
        }
    };
    bool reset = needsReset(to);
    // After a reset nothing of the old pen is left, so the tests below must compare with a plain
    // look. Comparing with the old pen would leave out attributes that both looks share.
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

}  // namespace

Look lookOf(const Cell& cell) {
    int fore = cell.fore, back = cell.back;
    if (p.options.ownColours) {
        if (fore < 0) fore = 7;
        if (back < 0) back = 0;
    }
    Look look;
    // With fewer than 8 colours only `reverse` is ever set: foreground and brightness are dropped,
    // and a background of 0 or below stays unreversed.
    if (p.info->colours < 8) {
        look.reverse = back > 0;  // a coloured bar shows reversed, so it stays visible
        return look;
    }
    if (fore >= 0) {
        look.fore = kAnsiColour[fore & 7];
        if (fore >= 8) {
            // A bright foreground is either a colour of its own, 8 above the plain one, or the
            // plain colour in bold. Backgrounds have no such choice: the mask below reduces 12 to
            // the same entry as 4.
            if (p.brightColours) {
                look.fore = static_cast<signed char>(look.fore + 8);
            } else {
                look.bold = true;
            }
        }
    }
    if (back >= 0) look.back = kAnsiColour[back & 7];
    // Without a way back to the default colours no look may ask for them, so each one left open
    // gets a fixed colour.
    if (!p.defaultColours) {
        if (look.fore < 0) look.fore = 7;
        if (look.back < 0) look.back = 0;
    }
    return look;
}

// Builds the same sequence as setLook and returns its length, but sends nothing and leaves the pen
// alone, so it can be used to weigh alternatives.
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
        // If the reset string contains the string that leaves line drawing, the set is known to be
        // off. Otherwise it is unknown, and the next setLineDrawing sends its string whichever way
        // it is asked.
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

}  // namespace presenter
