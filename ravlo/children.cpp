#include "children.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "heldsignals.h"
#include "keeper.h"
#include "programend.h"
#include "ttyowner.h"

namespace {

int lineFd = -1;  // see watchLine
void (*lineLost)() = nullptr;

// Ctrl-Z stopped the child: ravlo stops too when a shell with job control
// started it, so that `fg` goes on with both; otherwise nobody could wake
// ravlo, and the child goes on at once.
void followStop(pid_t child, bool foreground) {
    pid_t parent = getppid();
    bool jobControl = getpgid(parent) != getpgrp() && getsid(parent) == getsid(0);
    if (jobControl) {
        giveUserTerminalBack();
        raise(SIGSTOP);
    }
    if (foreground) giveForegroundTo(child);
    kill(-child, SIGCONT);
}

// A child ended by SIGHUP on a terminal that hung up: the line dropped.
bool terminalHungUp() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return userTerminalKnown() && poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0;
}

// In the child: its standard descriptors at `place`.
void enterPlace(const ChildPlace& place) {
    if (place.terminal != nullptr) {
        setsid();
        int fd = open(place.terminal, O_RDWR);  // the session's controlling terminal from now on
        if (fd < 0) _exit(126);
        ioctl(fd, TIOCSCTTY, 0);
        for (int standard = 0; standard < 3; ++standard) dup2(fd, standard);
        if (fd > 2) close(fd);
    } else if (place.line >= 0) {
        dup2(place.line, STDIN_FILENO);
        dup2(place.line, STDOUT_FILENO);
        int flags = fcntl(STDIN_FILENO, F_GETFL);
        fcntl(STDIN_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (place.dir != nullptr && chdir(place.dir) != 0) {
        std::fprintf(stderr, "ravlo: cannot enter %s: %s\n", place.dir, std::strerror(errno));
        _exit(126);  // could not be run, which is not "not found"
    }
}

bool ended(pid_t child, int status, pid_t got, ChildEnd& end) {
    if (got != child && !(got < 0 && errno == ECHILD)) return false;
    end.exited = got == child && WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : 0;
    end.signal = got == child && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

}  // namespace

pid_t startChild(const char* const argv[], const ChildPlace& place) {
    std::fflush(stdout);
    bool own = place.terminal == nullptr && place.line < 0;
    bool foreground = own && ownsUserTerminal();
    pid_t child = fork();
    if (child > 0 && place.terminal == nullptr) {
        // A process group of its own, in front on the terminal as a shell's
        // job would be: the terminal's signals reach it and not ravlo. Set
        // on both sides of the fork, so neither waits for the other.
        setpgid(child, child);
        if (foreground) giveForegroundTo(child);
    }
    if (child > 0) keepGroup(child);
    if (child != 0) return child;
    // Nothing ravlo started outlives it, even when it is killed outright.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (place.terminal == nullptr) {
        setpgid(0, 0);
        if (foreground) giveForegroundTo(getpid());
    }
    resetSignalsForChild();
    enterPlace(place);
    execvp(argv[0], const_cast<char* const*>(argv));
    std::fprintf(stderr, "ravlo: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

pid_t startChild(const char* const argv[], const char* dir, const char* terminal) {
    ChildPlace place;
    place.dir = dir;
    place.terminal = terminal;
    return startChild(argv, place);
}

void watchLine(int fd, void (*lost)()) {
    lineFd = fd;
    lineLost = lost;
}

int watchedLine() { return lineFd; }

void lineHungUp() {
    if (lineLost != nullptr) lineLost();
}

bool childEnded(pid_t child, ChildEnd& end) {
    takeHeldSignals(child);
    int status = 0;
    pid_t got = waitpid(child, &status, WNOHANG);
    return ended(child, status, got, end);
}

ChildEnd waitChild(pid_t child) {
    ChildEnd end;
    bool foreground = userTerminalKnown() && tcgetpgrp(STDIN_FILENO) == child;
    int lineWatched = lineFd;
    int endingTries = -1;  // counts down once the line hung up and the child was told
    for (;;) {
        int status = 0;
        pid_t got = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (got == child && WIFSTOPPED(status)) {
            followStop(child, foreground);
            continue;
        }
        if (ended(child, status, got, end)) break;
        // Only a hang-up of the line counts, never what the host sends.
        pollfd watched[2] = {{heldSignalFd(), POLLIN, 0}, {lineWatched, 0, 0}};
        poll(watched, 2, endingTries >= 0 ? 100 : -1);
        if (watched[1].revents & (POLLHUP | POLLERR)) {
            lineWatched = -1;
            endingTries = 20;
            kill(-child, SIGTERM);
        } else if (endingTries == 0) {
            kill(-child, SIGKILL);
        }
        if (endingTries > 0) --endingTries;
        takeHeldSignals(child);
    }
    keepGroup(0);
    giveUserTerminalBack();
    if (endingTries >= 0 && lineLost != nullptr) lineLost();
    if (!end.exited && end.signal == SIGHUP && terminalHungUp()) endProgram(kStatusHangUp);
    return end;
}

ChildEnd runChild(const char* const argv[], const char* dir) {
    pid_t child = startChild(argv, dir);
    if (child < 0) {
        ChildEnd end;
        end.exited = true;
        end.status = 127;
        return end;
    }
    return waitChild(child);
}

bool captureChild(const char* const argv[], char* out, int size, int timeoutMs) {
    out[0] = '\0';
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGHUP);
        setpgid(0, 0);  // off the terminal's signals, and ended as a group
        resetSignalsForChild();
        int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return false;
    }
    setpgid(child, child);
    keepGroup(child);
    int length = 0;
    bool late = false;
    for (int waited = 0;;) {
        // A hang-up or SIGTERM meanwhile ends the child and ravlo at once.
        pollfd watched[2] = {{pipeFds[0], POLLIN, 0}, {heldSignalFd(), POLLIN, 0}};
        int ready = poll(watched, 2, 100);
        if (watched[1].revents != 0) takeHeldSignals(child);
        if (ready <= 0 || watched[0].revents == 0) {
            waited += 100;
            late = waited >= timeoutMs;
            if (late) break;
            continue;
        }
        char bytes[256];
        ssize_t got = read(pipeFds[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got && length < size - 1; ++i) out[length++] = bytes[i];
    }
    out[length] = '\0';
    close(pipeFds[0]);
    int status = 0;
    if (late) kill(-child, SIGKILL);  // else its output is closed: it is ending
    waitpid(child, &status, 0);
    keepGroup(0);
    return !late && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
