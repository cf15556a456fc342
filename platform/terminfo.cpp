// term.h defines a macro for every capability name (lines, columns, bell...),
// so it is included here only.
#include "terminfo.h"

#include <term.h>

#include <cstring>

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

// Every string the presenter may use, by its terminfo name.
struct StringCapability {
    const char* name;
    const char* TermInfo::*member;
};
constexpr StringCapability kStrings[] = {
    {"cup", &TermInfo::cursorAddress},
    {"home", &TermInfo::home},
    {"cr", &TermInfo::carriageReturn},
    {"cud1", &TermInfo::down},
    {"cuu1", &TermInfo::up},
    {"cuf1", &TermInfo::right},
    {"cub1", &TermInfo::left},
    {"cud", &TermInfo::downBy},
    {"cuu", &TermInfo::upBy},
    {"cuf", &TermInfo::rightBy},
    {"cub", &TermInfo::leftBy},
    {"hpa", &TermInfo::column},
    {"vpa", &TermInfo::row},
    {"clear", &TermInfo::clearScreen},
    {"ed", &TermInfo::eraseBelow},
    {"el", &TermInfo::eraseLine},
    {"ech", &TermInfo::eraseChars},
    {"rep", &TermInfo::repeat},
    {"sgr0", &TermInfo::resetLook},
    {"bold", &TermInfo::bold},
    {"rev", &TermInfo::reverse},
    {"setaf", &TermInfo::foreground},
    {"setab", &TermInfo::background},
    {"op", &TermInfo::defaultColours},
    {"civis", &TermInfo::hideCursor},
    {"cnorm", &TermInfo::showCursor},
    {"smacs", &TermInfo::lineDrawingOn},
    {"rmacs", &TermInfo::lineDrawingOff},
    {"acsc", &TermInfo::lineDrawingSet},
    {"enacs", &TermInfo::lineDrawingEnable},
    {"u7", &TermInfo::cursorRequest},
};

}  // namespace

bool loadTermInfo(TermInfo& info, const char* term, int fd) {
    int error = 0;
    if (setupterm(term, fd, &error) != 0) return false;
    info = TermInfo{};
    for (const StringCapability& capability : kStrings)
        info.*capability.member = stringOf(capability.name);
    if (info.foreground != nullptr && info.background != nullptr) info.colours = numberOf("colors");
    info.entryLines = numberOf("lines");
    info.entryColumns = numberOf("cols");
    info.autoWrap = tigetflag("am") > 0;
    info.wrapDelayed = tigetflag("xenl") > 0;
    info.eraseInColour = tigetflag("bce") > 0;
    // tiparm learns each string on its first use and keeps what it learnt on
    // the heap; expanding every one once here keeps that out of the session
    // (acsc is a table, never expanded).
    char scratch[64];
    for (const StringCapability& capability : kStrings)
        if (capability.member != &TermInfo::lineDrawingSet)
            expandCapability(info.*capability.member, 1, 1, scratch, sizeof scratch);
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
