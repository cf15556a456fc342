#include "signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "backend.h"
#include "console.h"
#include "linefile.h"

volatile std::sig_atomic_t resizeSeen = 0;
volatile std::sig_atomic_t suspendSeen = 0;
volatile std::sig_atomic_t continueSeen = 0;
volatile std::sig_atomic_t endingSignal = 0;

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t waitingForKey = 0;

constexpr int kEnding[] = {
    SIGINT,    SIGHUP,    SIGTERM, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// A fault keeps its own end (a core dump, a sanitizer's report): the
// terminal is given back first, then the action found at start takes over.
const int kFaults[] = {SIGSYS, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
struct sigaction faultActions[std::size(kFaults)];

// On a terminal only: the key wait acts on these.
struct Flagged {
    int number;
    volatile std::sig_atomic_t* seen;
};
const Flagged kFlagged[] = {
    {SIGWINCH, &resizeSeen}, {SIGTSTP, &suspendSeen}, {SIGCONT, &continueSeen}};

// What restoreTerminal needs, set by prepareTerminalRestore.
volatile std::sig_atomic_t armed = 0;
int restoreFd = -1;
termios restoreModes = {};
char restoreBytes[kRestoreBytesMax];
int restoreCount = 0;

void wake() {
    unsigned char byte = 1;
    ssize_t ignored = write(signalPipe[1], &byte, 1);  // full pipe: a wake-up is pending anyway
    (void)ignored;
}

// Writes without waiting: a full line gets a moment, a dead one nothing.
void writeAtOnce(int fd, const char* bytes, int count) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    for (int tries = 0; count > 0 && tries < 5;) {
        ssize_t written = write(fd, bytes, static_cast<size_t>(count));
        if (written > 0) {
            bytes += written;
            count -= static_cast<int>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out = {fd, POLLOUT, 0};
            poll(&out, 1, 100);
            ++tries;
        } else if (written == 0 || errno != EINTR) {
            break;
        }
    }
    if (flags >= 0) fcntl(fd, F_SETFL, flags);  // the descriptor is shared with the shell
}

}  // namespace

void resumeOutput(int fd) {
    tcflow(fd, TCOOFF);
    tcflow(fd, TCOON);
}

namespace {

void restoreArmedTerminal(bool sudden, const char* message) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    if (armed) {
        armed = 0;
        resumeOutput(restoreFd);
        if (sudden) writeAtOnce(restoreFd, restoreBytes, restoreCount);
        if (message != nullptr)
            writeAtOnce(restoreFd, message, static_cast<int>(std::strlen(message)));
        tcsetattr(restoreFd, TCSANOW, &restoreModes);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

[[noreturn]] void endAtOnce(int number) {
    dropFileBeingWritten();
    restoreArmedTerminal(true, number == SIGINT ? "^C\r\n" : nullptr);
    _exit(signalStatus(number));
}

void passOnFault(int number, const siginfo_t* info) {
    for (size_t i = 0; i < std::size(kFaults); ++i)
        if (kFaults[i] == number) sigaction(number, &faultActions[i], nullptr);
    // A fault of the program's own comes again when the handler returns; one
    // sent by someone else is sent again.
    if (info->si_code <= 0) raise(number);
}

void onSignal(int number, siginfo_t* info, void*) {
    int saved = errno;
    for (const Flagged& flagged : kFlagged) {
        if (flagged.number == number) {
            *flagged.seen = 1;
            wake();
            errno = saved;
            return;
        }
    }
    // The kernel's own, for a write past the file-size limit: the write
    // fails with EFBIG, a run-time error of its own.
    if (number == SIGXFSZ && info->si_code == SI_USER && info->si_pid == getpid()) return;
    for (int fault : kFaults) {
        if (fault == number) {
            restoreArmedTerminal(true, nullptr);
            passOnFault(number, info);
            errno = saved;
            return;
        }
    }
    if (!waitingForKey) endAtOnce(number);
    if (number == SIGINT) {
        breakPending = 1;
    } else if (endingSignal == 0) {
        endingSignal = number;
    }
    wake();
    errno = saved;
}

void catchSignal(int number) {
    struct sigaction action = {};
    sigaction(number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) return;
    for (size_t i = 0; i < std::size(kFaults); ++i)
        if (kFaults[i] == number && action.sa_sigaction != onSignal) faultActions[i] = action;
    action = {};
    action.sa_sigaction = onSignal;
    sigfillset(&action.sa_mask);  // one ending at a time
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

// Before the terminal is taken, so that nothing of it is left to the defaults.
void catchSignals(bool terminal) {
    if (signalPipe[0] < 0 && pipe(signalPipe) == 0) {
        for (int fd : signalPipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    for (int number : kEnding) catchSignal(number);
    for (int number : kFaults) catchSignal(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) catchSignal(number);
    if (terminal)
        for (const Flagged& flagged : kFlagged) catchSignal(flagged.number);
}

std::span<const int> endingSignals() { return kEnding; }

int signalStatus(int number) { return number == SIGINT ? kStatusBreak : 128 + number; }

void setWaitingForKey(bool waiting) { waitingForKey = waiting ? 1 : 0; }

int signalWakeFd() { return signalPipe[0]; }

void drainSignalPipe() {
    unsigned char bytes[32];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

void prepareTerminalRestore(int fd, const termios& found, const char* bytes, int count) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    restoreFd = fd;
    restoreModes = found;
    restoreCount = count < kRestoreBytesMax ? count : kRestoreBytesMax;
    std::memcpy(restoreBytes, bytes, static_cast<size_t>(restoreCount));
    armed = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restoreTerminal(bool sudden) { restoreArmedTerminal(sudden, nullptr); }
