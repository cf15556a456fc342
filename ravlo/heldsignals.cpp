#include "heldsignals.h"

#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "programend.h"
#include "signals.h"
#include "ttyowner.h"

namespace {

int signalFd = -1;

// The ending signals, real-time ones included.
sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : endingSignals()) sigaddset(&set, number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&set, number);
    return set;
}

sigset_t heldSet() {
    sigset_t set = endingSet();
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGCHLD);
    return set;
}

bool endsRavlo(int number) {
    return number != SIGINT && number != SIGQUIT && number != SIGWINCH && number != SIGCHLD;
}

}  // namespace

void holdSignals() {
    static bool started = false;
    if (!started) {
        started = true;
        keepUserTerminal();
    }
    sigset_t held = heldSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    if (signalFd < 0) signalFd = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);
}

void releaseSignals() {
    takeHeldSignals(0);  // a Ctrl-C meant for the child goes; an ending signal still counts
    sigset_t released = endingSet();
    sigaddset(&released, SIGWINCH);
    sigprocmask(SIG_UNBLOCK, &released, nullptr);
}

int heldSignalFd() { return signalFd; }

int takeHeldSignals(pid_t child) {
    int last = 0;
    signalfd_siginfo info;
    while (signalFd >= 0 && read(signalFd, &info, sizeof info) == sizeof info) {
        int number = static_cast<int>(info.ssi_signo);
        if (!endsRavlo(number)) {
            last = number;
            continue;
        }
        if (child > 0) endGroup(child, number);
        endProgram(128 + number);
    }
    return last;
}

void resetSignalsForChild() {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
        if (number == SIGKILL || number == SIGSTOP) continue;
        if (sigaction(number, &byDefault, nullptr) == 0) continue;
        // The C library keeps two real-time signals to itself and refuses
        // them here; one ignored by whoever started ravlo would stay ignored
        // in the program, so the kernel is asked directly.
        struct {
            void (*handler)(int);
            unsigned long flags;
            void (*restorer)();
            unsigned long mask;
        } kernelDefault = {SIG_DFL, 0, nullptr, 0};
        syscall(SYS_rt_sigaction, number, &kernelDefault, nullptr, sizeof kernelDefault.mask);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void endGroup(pid_t child, int number) {
    kill(-child, number);
    kill(-child, SIGCONT);  // a stopped group cannot act on it
    for (int tries = 0; tries < 40; ++tries) {
        waitpid(child, nullptr, WNOHANG);
        if (kill(-child, 0) != 0) return;
        usleep(50 * 1000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}
