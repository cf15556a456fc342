#include "line/zmodemsend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "children.h"
#include "clock.h"
#include "heldsignals.h"
#include "keeper.h"
#include "userterm.h"
#include "writeall.h"

namespace {

constexpr unsigned char kCtrlC = 0x03, kCtrlX = 0x18;
// What a ZMODEM receiver takes as "stop now": eight CANs, then backspaces
// that take them off a shell's line should it see them.
constexpr unsigned char kCancel[] = {kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX, kCtrlX,
                                     8,      8,      8,      8,      8,      8,      8,      8};

Outcome failed(const char* format, const char* name) {
    Outcome outcome;
    outcome.ending = Ending::Failed;
    std::snprintf(outcome.reason, sizeof outcome.reason, format, name);
    return outcome;
}

// sz with the line as its standard input and output and the user's terminal
// as its error (the progress), started as every child is: a process group
// of its own that the terminal's keys do not reach, so that ravlo keeps the
// keyboard.
pid_t startSender(int fd, const char* path) {
    const char* argv[] = {"sz", "--binary", path, nullptr};
    ChildPlace place;
    place.line = fd;
    return startChild(argv, place);
}

// Between sz's end of a socket pair (`pair`) and a line that speaks telnet:
// what sz writes goes out with its 255s doubled, what comes in without the
// server's commands. False once the line hung up.
bool pumpTelnet(SerialLine& line, int pair, bool lineReady, bool pairReady) {
    unsigned char bytes[512];
    if (pairReady) {
        ssize_t got = read(pair, bytes, sizeof bytes);
        if (got > 0 && !serialWrite(line, bytes, static_cast<int>(got))) return false;
    }
    if (lineReady || line.heldCount > 0) {
        int got = serialRead(line, bytes, sizeof bytes);
        if (got < 0) return false;
        if (got > 0) writeAll(pair, bytes, static_cast<size_t>(got));  // false once sz has gone
    }
    return true;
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
    long until = monotonicMs() + 500;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (monotonicMs() >= until) {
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

}  // namespace

Outcome sendZmodem(SerialLine& line, const char* path) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    if (line.framing == Framing::SevenEven)
        return failed("ZMODEM transfer refused: it needs an 8N1 line, and this one is 7E1%s", "");
    sayStatus(
        "ZMODEM upload of %s: the host's rz receives it (Ctrl-X five times or Ctrl-C "
        "cancels)",
        name);
    int flags = fcntl(serialFd(line), F_GETFL);
    // On a telnet call sz talks to ravlo, which speaks telnet on the line;
    // otherwise sz has the line itself.
    int pair[2] = {-1, -1};
    if (line.telnet.on && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return failed("ZMODEM upload of %s: no socket pair for sz.", name);
    pid_t pid = startSender(pair[1] >= 0 ? pair[1] : serialFd(line), path);
    if (pair[1] >= 0) close(pair[1]);
    if (pid < 0) {
        if (pair[0] >= 0) close(pair[0]);
        return failed("ZMODEM upload of %s: sz could not be started.", name);
    }
    int status = 0, crossings = 0;
    bool cancelled = false;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        pollfd watch[4] = {{userKeyFd(), POLLIN, 0},
                           {pair[0], POLLIN, 0},
                           {-1, POLLIN, 0},
                           {userSignalFd(), POLLIN, 0}};
        if (pair[0] >= 0) watch[2].fd = serialFd(line);
        poll(watch, 4, line.heldCount > 0 && pair[0] >= 0 ? 0 : 100);
        // A hang-up or any ending signal ends sz's group and ravlo; SIGINT
        // cancels, as Ctrl-C typed does.
        if (watch[3].revents != 0 && takeHeldSignals(pid) == SIGINT) {
            cancelSender(line, pid, status);
            cancelled = true;
            break;
        }
        if (pair[0] >= 0 &&
            !pumpTelnet(line, pair[0], watch[2].revents & POLLIN, watch[1].revents & POLLIN)) {
            cancelSender(line, pid, status);
            break;
        }
        if (!(watch[0].revents & (POLLIN | POLLHUP))) continue;
        unsigned char in[64];
        ssize_t got = read(userKeyFd(), in, sizeof in);
        if (got == 0) noteKeysEnded();
        if (got > 0 && cancelAsked(in, static_cast<int>(got), crossings)) {
            cancelSender(line, pid, status);
            cancelled = true;
            break;
        }
    }
    keepGroup(0);
    fcntl(serialFd(line), F_SETFL, flags);
    if (pair[0] >= 0) {
        // What sz wrote last (its "OO") may still be in the pair; sz has
        // closed its end, so the read ends at once.
        unsigned char last[512];
        ssize_t got;
        while (!cancelled && (got = read(pair[0], last, sizeof last)) > 0) {
            if (!serialWrite(line, last, static_cast<int>(got))) break;
        }
        close(pair[0]);
    }
    if (cancelled) {
        sayStatus("ZMODEM upload of %s cancelled", name);
        return failed("ZMODEM upload of %s cancelled.", name);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return failed("ZMODEM upload of %s: sz could not be started (install lrzsz).", name);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed("ZMODEM upload of %s failed.", name);
    // sz's last bytes ("OO", over and out) can be flushed away when it puts
    // the line's modes back, and the host's rz then waits ten seconds a try
    // for them: they go again. Should rz have had them, the shell gets them,
    // and the Ctrl-U that follows them (uploadLine) kills them as a line.
    serialWrite(line, "OO");
    sayStatus("ZMODEM upload of %s complete", name);
    return Outcome{};
}
