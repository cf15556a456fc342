#include "line/passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "children.h"
#include "clock.h"
#include "keeper.h"
#include "ttyowner.h"
#include "userterm.h"

namespace {

// The host goes quiet this long after a prompt before the menu comes up, so
// that a "$ " inside a burst of output does not count.
constexpr int kPromptQuietMs = 300;
constexpr int kCarrierCheckMs = 250;

// A ZMODEM sender's first header (ZRQINIT): "**", ZDLE, "B00".
constexpr unsigned char kZmodemStart[] = {'*', '*', 0x18, 'B', '0', '0'};

void sendUserId(SerialLine& line, const HostWatch& watch) {
    serialWrite(line, watch.userId);
    serialWrite(line, "\r");
}

// Ctrl-X five times in a row, as senders and receivers of ZMODEM take it.
constexpr int kCancelCount = 5;
// What tells a ZMODEM sender to stop: eight CANs, then backspaces over them.
constexpr unsigned char kCancel[] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                     8,    8,    8,    8,    8,    8,    8,    8};

// The user's keys while rz has the line: true once the user cancelled
// (Ctrl-X five times, or Ctrl-C as a byte or as SIGINT).
bool cancelAsked(int& cancels) {
    pollfd watch[2] = {{userKeyFd(), POLLIN, 0}, {userSignalFd(), POLLIN, 0}};
    poll(watch, 2, 100);
    if (watch[1].revents != 0 && interruptTaken()) return true;
    if ((watch[0].revents & (POLLIN | POLLHUP)) == 0) return false;
    unsigned char keys[64];
    ssize_t got = read(userKeyFd(), keys, sizeof keys);
    if (got == 0) noteKeysEnded();
    for (ssize_t i = 0; i < got; ++i) {
        if (keys[i] == 3) return true;
        cancels = keys[i] == 0x18 ? cancels + 1 : 0;
        if (cancels >= kCancelCount) return true;
    }
    return false;
}

// Whether `program` is on PATH: rz's own failures (a name it refused) are
// not "not installed".
bool onPath(const char* program) {
    const char* search = std::getenv("PATH");
    for (std::string_view rest = search != nullptr ? search : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        std::string_view dir = colon == 0 ? "." : rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        char path[kPathMax];
        int n = std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(dir.size()),
                              dir.data(), program);
        if (n > 0 && n < static_cast<int>(sizeof path) && access(path, X_OK) == 0) return true;
    }
    return false;
}

// lrzsz's rz on the line, receiving into the file box, started and waited
// for as every child is; its progress goes to the user's terminal, and the
// keys stay ravlo's, so that the user can leave. A hang-up or SIGTERM meanwhile
// ends rz (which cancels the sender) and then ravlo.
void receiveZmodem(SerialLine& line, const char* fileBox) {
    if (line.framing == Framing::SevenEven || line.telnet.on) {
        // Seven bits cannot carry a binary transfer, nor can rz on a line
        // whose telnet server doubles its 255s: the sender is told to stop
        // instead of a file arriving corrupt.
        serialWrite(line, kCancel, sizeof kCancel);
        if (line.telnet.on) {
            sayStatus("ZMODEM transfer refused: the host is a telnet server");
        } else {
            sayStatus("ZMODEM transfer refused: it needs an 8N1 line, and this one is 7E1");
        }
        usleep(500 * 1000);  // the sender's own ending goes first
        serialWrite(line, "\r");
        return;
    }
    mkdir(fileBox, 0700);
    sayStatus("ZMODEM transfer: receiving into %s (Ctrl-X five times cancels)", fileBox);
    int flags = fcntl(serialFd(line), F_GETFL);
    makeUserTerminalSingleKeys();  // rz's progress lines shown as lines; the keys unechoed
    // Restricted: the sender's names cannot reach outside the file box; an
    // existing file is kept and the new one renamed.
    const char* argv[] = {"rz", "--restricted", "--rename", "--binary", nullptr};
    ChildPlace place;
    place.dir = fileBox;
    place.line = serialFd(line);
    pid_t pid = startChild(argv, place);
    ChildEnd end;
    end.exited = true;
    end.status = 127;
    bool cancelled = false;
    int cancels = 0;
    long cancelledAt = 0;
    while (pid > 0 && !childEnded(pid, end)) {
        if (!cancelled && cancelAsked(cancels)) {
            cancelled = true;
            cancelledAt = monotonicMs();
            kill(-pid, SIGTERM);  // rz tells the sender to stop
        } else if (cancelled) {
            usleep(20 * 1000);
            if (monotonicMs() - cancelledAt > 1000) kill(-pid, SIGKILL);
        }
    }
    keepGroup(0);
    fcntl(serialFd(line), F_SETFL, flags);
    makeUserTerminalRaw();
    if (cancelled) {
        serialWrite(line, kCancel, sizeof kCancel);  // in case rz could not say it
        tcflush(serialFd(line), TCIFLUSH);  // the sender's last bytes are not for the shell
        sayStatus("ZMODEM transfer cancelled");
    } else if (pid < 0 || !onPath("rz")) {
        sayStatus("ZMODEM transfer: rz could not be started (install lrzsz)");
    } else if (end.exited && end.status == 0) {
        sayStatus("ZMODEM transfer complete");
    } else {
        sayStatus("ZMODEM transfer failed or cancelled");
    }
    // What of the transfer reached the shell as typed input (the last frames
    // of a cancelled one) is killed as a line (Ctrl-U), never run; rz may
    // also have read the shell's prompt with the sender's last bytes: the
    // carriage return has the shell show it again.
    serialWrite(line, "\x15\r");
}

}  // namespace

bool looksLikePrompt(std::string_view line) {
    return line.ends_with("$ ") || line.ends_with("# ") || line.ends_with("% ");
}

bool looksLikeLogin(std::string_view line) {
    if (line.ends_with(' ')) line.remove_suffix(1);
    if (line.size() < 6) return false;
    std::string_view end = line.substr(line.size() - 6);
    for (int i = 0; i < 6; ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != "login:"[i]) return false;
    }
    return true;
}

bool watchHostByte(HostWatch& watch, unsigned char byte, bool& zmodem) {
    zmodem = false;
    if (byte == kZmodemStart[watch.zmodemMatched]) {
        if (++watch.zmodemMatched == static_cast<int>(sizeof kZmodemStart)) {
            watch.zmodemMatched = 0;
            zmodem = true;
        }
    } else {
        watch.zmodemMatched = byte == '*' ? (watch.zmodemMatched == 2 ? 2 : 1) : 0;
    }

    if (byte == '\r' || byte == '\n') {
        watch.tailLength = 0;
        return false;
    }
    if (watch.tailLength == static_cast<int>(sizeof watch.tail)) {
        int keep = sizeof watch.tail / 2;
        std::memmove(watch.tail, watch.tail + watch.tailLength - keep, keep);
        watch.tailLength = keep;
    }
    watch.tail[watch.tailLength++] = static_cast<char>(byte);
    if (watch.loginSent || watch.userId[0] == '\0') return false;
    if (!looksLikeLogin(std::string_view(watch.tail, watch.tailLength))) return false;
    watch.loginSent = true;
    return true;
}

void watchEscapeKeys(HostWatch& watch, const unsigned char* keys, int count, long nowMs) {
    for (int i = 0; i < count; ++i) {
        bool plus = keys[i] == '+' && (watch.plusses > 0 || nowMs - watch.lastKeyMs >= 1000);
        watch.plusses = plus ? watch.plusses + 1 : 0;
        watch.escapeAtMs = watch.plusses == 3 ? nowMs : -1;
        if (watch.plusses == 3) watch.plusses = 0;
        watch.lastKeyMs = nowMs;
    }
}

bool escapeAnswered(HostWatch& watch, std::string_view text, long nowMs) {
    // The modem waits a guard time of its own after the escape, then says OK.
    if (watch.escapeAtMs < 0 || nowMs - watch.escapeAtMs > 4000) return false;
    bool ok = false;  // a line of its own
    for (size_t at = text.find("OK"); at != std::string_view::npos && !ok;
         at = text.find("OK", at + 1)) {
        bool startsLine = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        bool endsLine = at + 2 < text.size() && (text[at + 2] == '\r' || text[at + 2] == '\n');
        ok = startsLine && endsLine;
    }
    if (!ok) return false;
    watch.escapeAtMs = -1;
    return true;
}

void statusText(int rate, long elapsedSeconds, int columns, char (&out)[128]) {
    std::snprintf(out, sizeof out, " Ctrl-] menu | %d baud | %02ld:%02ld:%02ld", rate,
                  elapsedSeconds / 3600, elapsedSeconds / 60 % 60, elapsedSeconds % 60);
    if (columns > 0 && columns < static_cast<int>(sizeof out)) out[columns] = '\0';
}

namespace {

int terminalRows(int& columns) {
    winsize size{};
    columns = 80;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row < 3) return 0;
    columns = size.ws_col;
    return size.ws_row;
}

// The scrolling region above the bottom row (DECSTBM homes the cursor: it is
// saved and put back), and the row itself in reverse video.
void drawStatus(HostWatch& watch, bool region) {
    int columns = 80;
    int rows = terminalRows(columns);
    if (rows == 0) return;
    long second = (monotonicMs() - watch.connectedAtMs) / 1000;
    // A resized terminal gives up its scrolling region: set it again.
    region = region || rows != watch.shownRows;
    if (!region && second == watch.shownSecond) return;
    watch.shownSecond = second;
    watch.shownRows = rows;
    char text[128];
    statusText(watch.rate, second, columns - 1, text);
    char out[256];
    int length =
        std::snprintf(out, sizeof out, "\0337\033[%d;1H\033[7m%s\033[K\033[m\0338", rows, text);
    if (region) {
        char set[32];
        int n = std::snprintf(set, sizeof set, "\0337\033[1;%dr\0338", rows - 1);
        toUser(set, n);
    }
    toUser(out, length);
}

// The whole screen scrolls again; the row is cleared.
void clearStatus() {
    int columns = 80;
    int rows = terminalRows(columns);
    if (rows == 0) return;
    char out[64];
    int length = std::snprintf(out, sizeof out, "\0337\033[r\033[%d;1H\033[K\0338", rows);
    toUser(out, length);
}

TerminalEnd runTerminalLoop(SerialLine& line, HostWatch& watch);

}  // namespace

TerminalEnd runTerminal(SerialLine& line, HostWatch& watch) {
    if (!watch.statusLine) return runTerminalLoop(line, watch);
    drawStatus(watch, true);
    TerminalEnd end = runTerminalLoop(line, watch);
    clearStatus();
    return end;
}

namespace {

TerminalEnd runTerminalLoop(SerialLine& line, HostWatch& watch) {
    long promptAt = -1;  // when the host last stopped on a prompt
    long carrierCheckedAt = monotonicMs();
    for (;;) {
        int wait = kCarrierCheckMs;
        if (promptAt >= 0) {
            long left = promptAt + kPromptQuietMs - monotonicMs();
            if (left <= 0) return TerminalEnd::Prompt;
            if (left < wait) wait = static_cast<int>(left);
        }
        pollfd watchFds[3] = {
            {serialFd(line), POLLIN, 0}, {userKeyFd(), POLLIN, 0}, {userSignalFd(), POLLIN, 0}};
        poll(watchFds, 3, line.heldCount > 0 ? 0 : wait);
        if (watchFds[2].revents != 0 && interruptTaken()) return TerminalEnd::Signalled;

        if (watchFds[1].revents & (POLLIN | POLLHUP)) {
            unsigned char keys[256];
            ssize_t got = read(userKeyFd(), keys, sizeof keys);
            if (got == 0) noteKeysEnded();
            for (ssize_t i = 0; i < got; ++i) {
                if (keys[i] == kMenuKey) {
                    serialWrite(line, keys, static_cast<int>(i));
                    return TerminalEnd::MenuKey;
                }
            }
            if (got > 0 && !serialWrite(line, keys, static_cast<int>(got))) {
                return TerminalEnd::LineLost;
            }
            if (got > 0 && watch.resume)
                watchEscapeKeys(watch, keys, static_cast<int>(got), monotonicMs());
        }

        unsigned char in[1024];
        int got = serialRead(line, in, sizeof in);
        if (got < 0) return TerminalEnd::LineLost;
        if (got > 0) {
            if (watch.ftpOn && watch.ftp.stage != FtpStage::Done) {
                char reply[kAnswerMax + 2];
                int length = watchFtp(watch.ftp, watch.answers, reinterpret_cast<char*>(in), got,
                                      reply, static_cast<int>(sizeof reply));
                if (length > 0) serialWrite(line, reinterpret_cast<unsigned char*>(reply), length);
            }
            if (escapeAnswered(watch, std::string_view(reinterpret_cast<char*>(in), got),
                               monotonicMs())) {
                serialWrite(line, "ATO\r");
                sayStatus("The modem went to command mode (+++): ATO took the call back.");
            }
            int shown = 0;
            for (int i = 0; i < got; ++i) {
                bool zmodem = false;
                if (watchHostByte(watch, in[i], zmodem)) sendUserId(line, watch);
                if (zmodem) {
                    // The header itself is not for the eyes.
                    int header = static_cast<int>(sizeof kZmodemStart);
                    if (i + 1 - header > shown) toUser(in + shown, i + 1 - header - shown);
                    shown = got;  // the rest belongs to the transfer
                    receiveZmodem(line, watch.fileBox);
                    forgetTail(watch);
                    break;
                }
            }
            toUser(in + shown, got - shown);
            promptAt = looksLikePrompt(std::string_view(watch.tail, watch.tailLength))
                           ? monotonicMs()
                           : -1;
        }
        if (monotonicMs() - carrierCheckedAt >= kCarrierCheckMs) {
            carrierCheckedAt = monotonicMs();
            if (!carrierPresent(line)) return TerminalEnd::LineLost;
            if (watch.statusLine) drawStatus(watch, false);
        }
    }
}

}  // namespace
