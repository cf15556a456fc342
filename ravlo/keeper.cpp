#include "keeper.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int toKeeper = -1;
pid_t keeperPid = -1;

// The keeper's life: the group ravlo names last, until ravlo's end of the
// socket closes; then that group's hang-up, and SIGKILL for what ignores it.
[[noreturn]] void keep(int fromRavlo) {
    pid_t group = 0;
    for (;;) {
        pid_t named = 0;
        ssize_t got = read(fromRavlo, &named, sizeof named);
        if (got == static_cast<ssize_t>(sizeof named) && named < 0) _exit(0);  // ravlo ends well
        if (got == static_cast<ssize_t>(sizeof named)) {
            group = named;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    if (group > 0 && kill(-group, SIGHUP) == 0) {
        kill(-group, SIGCONT);
        for (int tries = 0; tries < 20 && kill(-group, 0) == 0; ++tries) usleep(100 * 1000);
        kill(-group, SIGKILL);
    }
    _exit(0);
}

}  // namespace

void startKeeper() {
    if (toKeeper >= 0) return;
    int ends[2];
    // A socket pair rather than a pipe: a keeper gone (killed) must not
    // make ravlo's next word to it a SIGPIPE, which would end ravlo.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_t keeper = fork();
    if (keeper == 0) {
        // Nothing of ravlo's: no terminal signals, no descriptor but its socket.
        setpgid(0, 0);
        prctl(PR_SET_NAME, "ravlo-keeper");  // not taken for ravlo by who looks
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        for (int number = 1; number < NSIG; ++number) sigaction(number, &ignore, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int from = ends[0];
        if (from != 3) {
            dup2(from, 3);
            from = 3;
        }
        close_range(4, ~0U, 0);
        for (int fd = 0; fd < 3; ++fd) close(fd);
        keep(from);
    }
    close(ends[0]);
    if (keeper > 0) {
        toKeeper = ends[1];
        keeperPid = keeper;
    } else {
        close(ends[1]);
    }
}

void stopKeeper() {
    if (toKeeper < 0) return;
    // Told in words, not by the socket's end: a process forked meanwhile may
    // hold it open too.
    keepGroup(-1);
    close(toKeeper);
    toKeeper = -1;
    while (waitpid(keeperPid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void keepGroup(pid_t group) {
    if (toKeeper < 0) return;
    ssize_t put = send(toKeeper, &group, sizeof group, MSG_NOSIGNAL);
    (void)put;
}
