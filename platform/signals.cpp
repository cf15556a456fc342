#include "signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "backend.h"

volatile std::sig_atomic_t hangUpSeen = 0;
volatile std::sig_atomic_t terminateSeen = 0;
volatile std::sig_atomic_t quitSeen = 0;
volatile std::sig_atomic_t resizeSeen = 0;
volatile std::sig_atomic_t suspendSeen = 0;
volatile std::sig_atomic_t continueSeen = 0;

namespace {

int signalPipe[2] = {-1, -1};

// The signals caught, each with its flag; the last three only on a terminal.
// SIGQUIT too: Ctrl-\ is one keystroke, and its default end would leave the
// terminal in the program's modes.
struct Caught {
    int number;
    volatile std::sig_atomic_t* seen;
};
const Caught kCaught[] = {
    {SIGINT, &breakPending},  {SIGHUP, &hangUpSeen},   {SIGTERM, &terminateSeen},
    {SIGQUIT, &quitSeen},     {SIGWINCH, &resizeSeen}, {SIGTSTP, &suspendSeen},
    {SIGCONT, &continueSeen},
};
constexpr int kCaughtAlways = 4;

void noteSignal(int number) {
    int saved = errno;
    for (const Caught& caught : kCaught)
        if (caught.number == number) *caught.seen = 1;
    unsigned char byte = static_cast<unsigned char>(number);
    ssize_t ignored = write(signalPipe[1], &byte, 1);  // full pipe: a wake-up is pending anyway
    (void)ignored;
    errno = saved;
}

void catchSignal(int number) {
    struct sigaction action = {};
    sigaction(number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) return;
    action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

// Before newterm, so that ncurses leaves these signals to us.
void catchSignals(bool terminal) {
    if (signalPipe[0] < 0 && pipe(signalPipe) == 0) {
        for (int fd : signalPipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    int count = terminal ? static_cast<int>(std::size(kCaught)) : kCaughtAlways;
    for (int i = 0; i < count; ++i) catchSignal(kCaught[i].number);
}

int signalWakeFd() { return signalPipe[0]; }

void drainSignalPipe() {
    unsigned char bytes[32];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}
