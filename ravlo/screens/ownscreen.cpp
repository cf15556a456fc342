#include "screens/ownscreen.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "children.h"
#include "console.h"
#include "heldsignals.h"

namespace {

pid_t lineWatcher = -1;

// While the console has the keyboard nothing of ravlo's polls the line: a
// small process of its own does, and a hang-up of the line (the carrier
// gone) ends ravlo as a hang-up does, the lock let go at once.
void watchLineMeanwhile() {
    int line = watchedLine();
    if (line < 0) return;
    pid_t ravlo = getpid();
    lineWatcher = fork();
    if (lineWatcher != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != ravlo) _exit(0);
    for (;;) {
        pollfd watch = {line, 0, 0};
        if (poll(&watch, 1, -1) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
    }
    kill(ravlo, SIGHUP);
    _exit(0);
}

void stopWatchingLine() {
    if (lineWatcher <= 0) return;
    kill(lineWatcher, SIGKILL);
    while (waitpid(lineWatcher, nullptr, 0) < 0 && errno == EINTR) {
    }
    lineWatcher = -1;
}

}  // namespace

void beginOwnScreen() {
    startConsole();
    releaseSignals();
    watchLineMeanwhile();
}

void endOwnScreen() {
    stopWatchingLine();
    setTextColor(kLightGrey);
    setBackColor(kBlack);
    setWindow(1, 1, kScreenColumns, kScreenRows);
    clearWindow();
    stopConsole();
    holdSignals();
}
