#include "line/zmodemsend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "userterm.h"

namespace {

constexpr unsigned char kCtrlC = 0x03, kCtrlX = 0x18;
// What a ZMODEM receiver takes as "stop now": eight CANs, then backspaces
// that take them off a shell's line should it see them.
constexpr unsigned char kCancel[] = {kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX,
                                     8,      8,      8,      8,      8,      8,      8,      8};

long nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

Outcome failed(const char* format, const char* name) {
    Outcome outcome;
    outcome.ending = Ending::Failed;
    std::snprintf(outcome.reason, sizeof outcome.reason, format, name);
    return outcome;
}

// sz with the line as its standard input and output and the user's terminal
// as its error (the progress), in ravlo's process group so that ravlo keeps
// the keyboard; the signals ravlo holds are the child's again.
pid_t startSender(SerialLine& line, const char* path) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    int fd = serialFd(line);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    dup2(fd, STDIN_FILENO);
    dup2(fd, STDOUT_FILENO);
    execlp("sz", "sz", "--binary", path, static_cast<char*>(nullptr));
    _exit(127);
}

// Ctrl-C, or the fifth Ctrl-X in a row, among `keys`.
bool cancelAsked(const unsigned char* keys, int count, int& crossings) {
    for (int i = 0; i < count; ++i) {
        if (keys[i] == kCtrlC) return true;
        crossings = keys[i] == kCtrlX ? crossings + 1 : 0;
        if (crossings >= 5) return true;
    }
    return false;
}

// Ends the sender and tells the receiver to stop; the child is reaped.
void cancelSender(SerialLine& line, pid_t pid, int& status) {
    kill(pid, SIGTERM);
    long until = nowMs() + 500;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (nowMs() >= until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10 * 1000);
    }
    // What waits in the port's queue would go before the CANs.
    tcflush(serialFd(line), TCOFLUSH);
    serialWrite(line, kCancel, sizeof kCancel);
}

// The receiver's ZFIN that came after the sender had gone is answered with
// the sender's "OO", or the host's rz would wait for it ten seconds a try.
// What the host sends next (its prompt) is given back to the line.
void answerLateFin(SerialLine& line) {
    static const char kFin[] =
        "**\x18"
        "B08";
    unsigned char seen[200];
    int count = 0;
    for (long until = nowMs() + 2000; nowMs() < until && count < static_cast<int>(sizeof seen);) {
        pollfd watch{serialFd(line), POLLIN, 0};
        if (line.heldCount == 0) poll(&watch, 1, 50);
        int got = serialRead(line, seen + count, static_cast<int>(sizeof seen) - count);
        if (got < 0) return;
        count += got;
        std::string_view text(reinterpret_cast<char*>(seen), count);
        size_t fin = text.find(kFin);
        if (fin != std::string_view::npos) {
            size_t end = text.find('\n', fin);
            if (end == std::string_view::npos) continue;  // the rest of the header
            serialWrite(line, "OO");
            if (end + 1 < text.size() && seen[end + 1] == 0x11) ++end;  // its XON
            serialUnread(line, seen + end + 1, count - static_cast<int>(end) - 1);
            return;
        }
        if (text.find("$ ") != std::string_view::npos) break;  // the shell is back already
    }
    serialUnread(line, seen, count);
}

}  // namespace

Outcome sendZmodem(SerialLine& line, const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    if (line.framing == Framing::SevenEven)
        return failed("ZMODEM transfer refused: it needs an 8N1 line, and this one is 7E1%s", "");
    // sz writes the line itself: the telnet server would take its 255s for
    // commands.
    if (line.telnet.on)
        return failed(
            "ZMODEM transfer refused: the host is a telnet server%s (set telnet = no "
            "in the modem profile when the device speaks telnet itself)",
            "");
    sayStatus(
        "ZMODEM upload of %s: the host's rz receives it (Ctrl-X five times or Ctrl-C "
        "cancels)",
        name);
    int flags = fcntl(serialFd(line), F_GETFL);
    pid_t pid = startSender(line, path);
    if (pid < 0) return failed("ZMODEM upload of %s: sz could not be started.", name);
    int status = 0, crossings = 0;
    bool cancelled = false;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        pollfd keys{userKeyFd(), POLLIN, 0};
        if (poll(&keys, 1, 100) <= 0 || !(keys.revents & (POLLIN | POLLHUP))) continue;
        unsigned char in[64];
        ssize_t got = read(userKeyFd(), in, sizeof in);
        if (got == 0) noteKeysEnded();
        if (got > 0 && cancelAsked(in, static_cast<int>(got), crossings)) {
            cancelSender(line, pid, status);
            cancelled = true;
            break;
        }
    }
    fcntl(serialFd(line), F_SETFL, flags);
    if (cancelled) {
        sayStatus("ZMODEM upload of %s cancelled", name);
        return failed("ZMODEM upload of %s cancelled.", name);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return failed("ZMODEM upload of %s: sz could not be started (install lrzsz).", name);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed("ZMODEM upload of %s failed.", name);
    answerLateFin(line);
    sayStatus("ZMODEM upload of %s complete", name);
    return Outcome{};
}
