#include "children.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "console.h"
#include "programend.h"

namespace {

constexpr int kHeld[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGCHLD};
// What the console acts on itself while it has the keyboard.
constexpr int kReleased[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH};

sigset_t startMask;  // the mask ravlo started with: what its children get
int signalFd = -1;
int lineFd = -1;  // see watchLine
void (*lineLost)() = nullptr;
bool terminalKnown = false;
termios terminalFound = {};

sigset_t setOf(const int* numbers, int count) {
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; i < count; ++i) sigaddset(&set, numbers[i]);
    return set;
}

sigset_t heldSet() { return setOf(kHeld, static_cast<int>(std::size(kHeld))); }

// The terminal's foreground: the process group that Ctrl-C, Ctrl-Backslash
// and Ctrl-Z signal. Only when ravlo has it (not a background job).
bool ownsTerminal() { return terminalKnown && tcgetpgrp(STDIN_FILENO) == getpgrp(); }

void giveTerminalTo(pid_t group) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(STDIN_FILENO, group);
    sigaction(SIGTTOU, &old, nullptr);
}

// Ctrl-Z stopped the child: ravlo stops too when a shell with job control
// started it, so that `fg` goes on with both; otherwise nobody could wake
// ravlo, and the child goes on at once.
void followStop(pid_t child, bool foreground) {
    pid_t parent = getppid();
    bool jobControl = getpgid(parent) != getpgrp() && getsid(parent) == getsid(0);
    if (jobControl) {
        if (foreground) giveTerminalTo(getpgrp());
        restoreTerminalModes();
        raise(SIGSTOP);
    }
    if (foreground) giveTerminalTo(child);
    kill(-child, SIGCONT);
}

// A child ended by SIGHUP on a terminal that hung up: the line dropped.
bool terminalHungUp() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return terminalKnown && poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0;
}

// Sends `number` to the child's process group (all it started) and waits for
// the group to be gone; what ignores it for two seconds is killed.
void endGroup(pid_t child, int number) {
    kill(-child, number);
    for (int tries = 0; tries < 40; ++tries) {
        waitpid(child, nullptr, WNOHANG);
        if (kill(-child, 0) != 0) return;
        usleep(50 * 1000);
    }
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

void holdSignals() {
    static bool started = false;
    if (!started) {
        started = true;
        sigprocmask(SIG_BLOCK, nullptr, &startMask);
        terminalKnown = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &terminalFound) == 0;
    }
    sigset_t held = heldSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    if (signalFd < 0) signalFd = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);
}

void releaseSignals() {
    takeHeldSignals(0);  // a Ctrl-C meant for the child goes; a hang-up still counts
    sigset_t released = setOf(kReleased, static_cast<int>(std::size(kReleased)));
    sigprocmask(SIG_UNBLOCK, &released, nullptr);
}

void beginOwnScreen() {
    startConsole();
    releaseSignals();
}

void endOwnScreen() {
    setTextColor(kLightGrey);
    setBackColor(kBlack);
    setWindow(1, 1, kScreenColumns, kScreenRows);
    clearWindow();
    stopConsole();
    holdSignals();
}

int heldSignalFd() { return signalFd; }

int takeHeldSignals(pid_t child) {
    int last = 0;
    signalfd_siginfo info;
    while (signalFd >= 0 && read(signalFd, &info, sizeof info) == sizeof info) {
        int number = static_cast<int>(info.ssi_signo);
        if (number != SIGHUP && number != SIGTERM) {
            last = number;
            continue;
        }
        if (child > 0) endGroup(child, number);
        endProgram(number == SIGHUP ? kStatusHangUp : kStatusTerminated);
    }
    return last;
}

pid_t startChild(const char* const argv[], const char* dir, const char* terminal) {
    std::fflush(stdout);
    bool foreground = terminal == nullptr && ownsTerminal();
    pid_t child = fork();
    if (child > 0 && terminal == nullptr) {
        // A process group of its own, in front on the terminal as a shell's
        // job would be: the terminal's signals reach it and not ravlo. Set
        // on both sides of the fork, so neither waits for the other.
        setpgid(child, child);
        if (foreground) giveTerminalTo(child);
    }
    if (child != 0) return child;
    // Nothing ravlo started outlives it, even when it is killed outright.
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (terminal == nullptr) {
        setpgid(0, 0);
        if (foreground) giveTerminalTo(getpid());
    }
    sigprocmask(SIG_SETMASK, &startMask, nullptr);
    if (terminal != nullptr) {
        setsid();
        int fd = open(terminal, O_RDWR);  // the session's controlling terminal from now on
        if (fd < 0) _exit(126);
        ioctl(fd, TIOCSCTTY, 0);
        for (int standard = 0; standard < 3; ++standard) dup2(fd, standard);
        if (fd > 2) close(fd);
    }
    if (dir != nullptr && chdir(dir) != 0) {
        std::fprintf(stderr, "ravlo: cannot enter %s: %s\n", dir, std::strerror(errno));
        _exit(126);  // could not be run, which is not "not found"
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    std::fprintf(stderr, "ravlo: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

void watchLine(int fd, void (*lost)()) {
    lineFd = fd;
    lineLost = lost;
}

ChildEnd waitChild(pid_t child) {
    ChildEnd end;
    bool foreground = terminalKnown && tcgetpgrp(STDIN_FILENO) == child;
    int lineWatched = lineFd;
    int endingTries = -1;  // counts down once the line hung up and the child was told
    for (;;) {
        int status = 0;
        pid_t got = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (got == child && WIFSTOPPED(status)) {
            followStop(child, foreground);
            continue;
        }
        if (got == child || (got < 0 && errno == ECHILD)) {
            end.exited = got == child && WIFEXITED(status);
            end.status = end.exited ? WEXITSTATUS(status) : 0;
            end.signal = got == child && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            break;
        }
        // Only a hang-up of the line counts, never what the host sends.
        pollfd watched[2] = {{signalFd, POLLIN, 0}, {lineWatched, 0, 0}};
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
    if (foreground) takeTerminalBack();
    restoreTerminalModes();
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

void takeTerminalBack() {
    if (terminalKnown && tcgetpgrp(STDIN_FILENO) != getpgrp()) giveTerminalTo(getpgrp());
}

void restoreTerminalModes() {
    if (terminalKnown) tcsetattr(STDIN_FILENO, TCSADRAIN, &terminalFound);
}

void copyArgument(std::string_view text, char* out, int size) {
    size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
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
        sigprocmask(SIG_SETMASK, &startMask, nullptr);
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
    int length = 0;
    bool late = false;
    for (int waited = 0;;) {
        // A hang-up or SIGTERM meanwhile ends the child and ravlo at once.
        pollfd watched[2] = {{pipeFds[0], POLLIN, 0}, {signalFd, POLLIN, 0}};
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
    return !late && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
