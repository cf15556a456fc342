// term.h defines a macro for every capability name (lines, columns, bell...),
// so it is included here only.
#include "terminfo.h"

#include <term.h>

#include <cstring>
#include <initializer_list>

namespace {

const char* stringOf(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] == '\0')
        return nullptr;
    return value;
}

int numberOf(const char* name) {
    int value = tigetnum(name);
    return value > 0 ? value : 0;
}

}  // namespace

bool loadTermInfo(TermInfo& info, const char* term, int fd) {
    int error = 0;
    if (setupterm(term, fd, &error) != 0) return false;
    info = TermInfo{};
    info.cursorAddress = stringOf("cup");
    info.home = stringOf("home");
    info.carriageReturn = stringOf("cr");
    info.down = stringOf("cud1");
    info.up = stringOf("cuu1");
    info.right = stringOf("cuf1");
    info.left = stringOf("cub1");
    info.downBy = stringOf("cud");
    info.upBy = stringOf("cuu");
    info.rightBy = stringOf("cuf");
    info.leftBy = stringOf("cub");
    info.column = stringOf("hpa");
    info.row = stringOf("vpa");
    info.clearScreen = stringOf("clear");
    info.eraseLine = stringOf("el");
    info.eraseChars = stringOf("ech");
    info.repeat = stringOf("rep");
    info.resetLook = stringOf("sgr0");
    info.bold = stringOf("bold");
    info.reverse = stringOf("rev");
    info.foreground = stringOf("setaf");
    info.background = stringOf("setab");
    info.defaultColours = stringOf("op");
    info.hideCursor = stringOf("civis");
    info.showCursor = stringOf("cnorm");
    info.lineDrawingOn = stringOf("smacs");
    info.lineDrawingOff = stringOf("rmacs");
    info.lineDrawingSet = stringOf("acsc");
    info.lineDrawingEnable = stringOf("enacs");
    if (info.foreground != nullptr && info.background != nullptr) info.colours = numberOf("colors");
    info.entryLines = numberOf("lines");
    info.entryColumns = numberOf("cols");
    info.autoWrap = tigetflag("am") > 0;
    info.wrapDelayed = tigetflag("xenl") > 0;
    info.eraseInColour = tigetflag("bce") > 0;
    // tiparm learns each string on its first use and keeps what it learnt on
    // the heap; expanding every one once here keeps that out of the session.
    char scratch[64];
    for (const char* capability : {info.cursorAddress,
                                   info.home,
                                   info.carriageReturn,
                                   info.down,
                                   info.up,
                                   info.right,
                                   info.left,
                                   info.downBy,
                                   info.upBy,
                                   info.rightBy,
                                   info.leftBy,
                                   info.column,
                                   info.row,
                                   info.clearScreen,
                                   info.eraseLine,
                                   info.eraseChars,
                                   info.repeat,
                                   info.resetLook,
                                   info.bold,
                                   info.reverse,
                                   info.foreground,
                                   info.background,
                                   info.defaultColours,
                                   info.hideCursor,
                                   info.showCursor,
                                   info.lineDrawingOn,
                                   info.lineDrawingOff,
                                   info.lineDrawingEnable})
        expandCapability(capability, 1, 1, scratch, sizeof scratch);
    return true;
}

int expandCapability(const char* capability, int first, int second, char* out, int capacity) {
    if (capability == nullptr) return -1;
    const char* expanded = tiparm(capability, first, second);
    if (expanded == nullptr) return -1;
    int length = 0;
    for (const char* at = expanded; *at != '\0'; ++at) {
        // Padding, $<5> or $<2*/>: the delay is the line's business, not bytes of ours.
        if (at[0] == '$' && at[1] == '<') {
            const char* end = std::strchr(at, '>');
            if (end != nullptr) {
                at = end;
                continue;
            }
        }
        if (length == capacity) return -1;
        out[length++] = *at;
    }
    return length;
}
