#include "ttyowner.h"

#include <unistd.h>

#include <csignal>

namespace {

bool known = false;
bool inFrontAtStart = false;  // started as the foreground job, not in the background
termios found = {};

// Changes of the terminal made while ravlo may not be in front: SIGTTOU
// must not stop it for that.
template <typename Change>
void withoutStop(Change change) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &old);
    change();
    sigaction(SIGTTOU, &old, nullptr);
}

void setModes(const termios& modes) {
    withoutStop([&] { tcsetattr(STDIN_FILENO, TCSADRAIN, &modes); });
}

}  // namespace

void keepUserTerminal() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    known = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &found) == 0;
    inFrontAtStart = known && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

bool userTerminalKnown() { return known; }

bool userTerminalModes(termios& out) {
    if (known) out = found;
    return known;
}

void makeUserTerminalRaw() {
    if (!known) return;
    termios raw = found;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    setModes(raw);
}

void makeUserTerminalSingleKeys() {
    if (!known) return;
    termios single = found;
    single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    setModes(single);
}

void giveUserTerminalBack() {
    if (!known) return;
    takeForegroundBack();
    setModes(found);
}

bool ownsUserTerminal() { return known && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void giveForegroundTo(pid_t group) {
    if (known) withoutStop([&] { tcsetpgrp(STDIN_FILENO, group); });
}

void takeForegroundBack() {
    if (inFrontAtStart && tcgetpgrp(STDIN_FILENO) != getpgrp()) giveForegroundTo(getpgrp());
}
