#include "sessions/outcome.h"

#include <csignal>
#include <cstdio>
#include <cstring>

void quoteCommand(std::string_view line, char (&out)[40]) {
    constexpr size_t kShown = 28;
    char shown[kShown + 1];
    size_t length = line.size() <= kShown ? line.size() : kShown - 3;
    // The line comes from the menu's data: an escape sequence in it must not
    // reach the terminal as one through ravlo's own words.
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        shown[i] = c < 32 || c == 127 ? '?' : line[i];
    }
    std::snprintf(out, sizeof out, "\"%.*s%s\"", static_cast<int>(length), shown,
                  length < line.size() ? "..." : "");
}

Outcome outcomeOf(const ChildEnd& end, std::string_view line) {
    Outcome outcome;
    outcome.status = end.exited ? end.status : 128 + end.signal;
    if (end.exited && end.status == 0) return outcome;
    outcome.ending = Ending::Failed;
    char quoted[40];
    quoteCommand(line, quoted);
    if (!end.exited) {
        if (end.signal == SIGINT) {
            std::snprintf(outcome.reason, sizeof outcome.reason, "%s was interrupted (Ctrl-C).",
                          quoted);
        } else {
            std::snprintf(outcome.reason, sizeof outcome.reason, "%s was ended by SIG%s.", quoted,
                          sigabbrev_np(end.signal));
        }
    } else if (end.status == 127) {
        std::snprintf(outcome.reason, sizeof outcome.reason, "%s: command not found.", quoted);
    } else if (end.status == 126) {
        std::snprintf(outcome.reason, sizeof outcome.reason, "%s could not be run.", quoted);
    } else if (end.status == 130) {
        std::snprintf(outcome.reason, sizeof outcome.reason, "%s was interrupted (Ctrl-C).",
                      quoted);
    } else {
        std::snprintf(outcome.reason, sizeof outcome.reason, "%s ended with status %d.", quoted,
                      end.status);
    }
    return outcome;
}
