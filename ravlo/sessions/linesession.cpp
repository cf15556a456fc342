// The session over a dial-up line: the serial port opened and locked, the
// modem dialled (again as often as the user asks), the login typed, and then
// every command typed on the host's shell over the line, terminal mode lasting
// until the shell prompt comes back or the user presses the menu key. The
// line is hung up and its lock removed on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "children.h"
#include "clock.h"
#include "console.h"
#include "exchange.h"
#include "line/dialer.h"
#include "line/dialnumber.h"
#include "line/passthrough.h"
#include "line/zmodemsend.h"
#include "linefile.h"
#include "programend.h"
#include "screens/notice.h"
#include "sessions/session.h"
#include "userterm.h"

namespace {

// How long the host may take to hang up after "logout" before we do.
constexpr int kLogoutWaitMs = 3000;

SerialLine line;
HostWatch watch;
ModemProfile profile;
bool hostCall = false;  // a host name was dialed, not a telephone number
char description[kDeviceMax + 64];
bool connected = false;

struct LineInfo {
    BoundedText<80> userId, mail, phone, settings;  // lines 1-4 (the mail is the launcher's)
    bool found = false;
};

LineInfo readInfo(const char* dir) {
    LineInfo info;
    char path[kPathMax + 16];
    std::snprintf(path, sizeof path, "%s/%s", dir, kYourInfoFileName);
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return info;
    static LineFile file;
    openRead(file, path);
    BoundedText<80>* byLine[kYourInfoLines + 1] = {};
    byLine[kInfoUserId] = &info.userId;
    byLine[kInfoMail] = &info.mail;
    byLine[kInfoPhone] = &info.phone;
    byLine[kInfoLineSettings] = &info.settings;
    for (int line = kInfoUserId; line <= kInfoLineSettings; ++line) readLine(file, *byLine[line]);
    closeFile(file);
    info.found = true;
    return info;
}

// Shows what the host sends for up to `ms`; true once the line hung up.
bool watchHangUp(int ms) {
    long deadline = monotonicMs() + ms;
    while (!line.gone && monotonicMs() < deadline) {
        pollfd watched{serialFd(line), POLLIN, 0};
        poll(&watched, 1, 50);
        unsigned char in[512];
        int got = serialRead(line, in, sizeof in);
        if (got > 0) toUser(in, got);
        if (!carrierPresent(line)) return true;
    }
    return line.gone;
}

void closeLine() {
    // An end that came while rz or sz had the line finds it blocking (the
    // transfer's descriptor is this one): the waits below must not block.
    if (serialFd(line) >= 0)
        fcntl(serialFd(line), F_SETFL, fcntl(serialFd(line), F_GETFL) | O_NONBLOCK);
    if (serialFd(line) >= 0 && connected && !line.gone) {
        startUserTerminal();
        serialWrite(line, "logout\r");
        if (!watchHangUp(kLogoutWaitMs)) {
            if (profile.hangUp == HangUpBy::Dtr) dropDtr(line);
            // A modem that does not follow DTR is told in words, after the
            // guard times of its escape sequence.
            if (profile.hangUp == HangUpBy::Escape || !watchHangUp(1000)) {
                usleep(1100 * 1000);
                serialWrite(line, "+++");
                usleep(1100 * 1000);
                char hangUp[] = "ATH0\r";
                modemCase(hangUp, profile.upperOnly);
                serialWrite(line, hangUp);
                watchHangUp(1000);
            }
        }
        sayStatus("Hung up.");
    }
    connected = false;
    watchLine(-1, nullptr);
    closeSerial(line);
    stopUserTerminal();
}

Outcome lost() {
    watchLine(-1, nullptr);
    Outcome outcome;
    outcome.ending = Ending::Lost;
    std::snprintf(outcome.reason, sizeof outcome.reason, "the connection was lost (no carrier).");
    connected = false;
    closeSerial(line);  // the lock goes at once
    stopUserTerminal();
    return outcome;
}

// The line hung up while the menu (or another program) had the terminal.
[[noreturn]] void lostMeanwhile() {
    Outcome outcome = lost();
    char text[kReasonMax + 8];
    std::snprintf(text, sizeof text, "ravlo: %s", outcome.reason);
    sayAndWait(text);
    endProgram(1);
}

// Terminal mode until the menu is wanted again.
Outcome untilPrompt() {
    startUserTerminal();
    TerminalEnd end = runTerminal(line, watch);
    watch.ftpOn = false;
    if (end == TerminalEnd::LineLost) return lost();
    stopUserTerminal();
    if (end == TerminalEnd::Signalled) endProgram(kStatusBreak);
    return Outcome{};
}

Outcome sendToLine(std::string_view command) {
    if (serialFd(line) < 0 || line.gone) return lost();
    forgetTail(watch);
    if (!serialWrite(line, reinterpret_cast<const unsigned char*>(command.data()),
                     static_cast<int>(command.size())) ||
        !serialWrite(line, "\r")) {
        return lost();
    }
    return untilPrompt();
}

Outcome runLineCommand(std::string_view command) { return sendToLine(command); }

// The host's rz takes the file; the host's shell prompt ends it as it ends
// a command.
Outcome uploadLine(const char* path) {
    if (serialFd(line) < 0 || line.gone) return lost();
    startUserTerminal();
    Outcome sent = sendZmodem(line, path);
    forgetTail(watch);
    if (!serialWrite(line, "\x15\r")) return lost();  // what rz left the shell, killed
    Outcome after = untilPrompt();
    return after.ending == Ending::Ran ? sent : after;
}

Outcome runLineFtp(std::string_view command, const FtpAnswers& answers) {
    watch.ftpOn = true;
    watch.answers = answers;
    watch.ftp = FtpWatch{};
    return sendToLine(command);
}

// The host's shell has the user's terminal: every command crosses as it stands.
bool askNothing(const char*, char*, int) { return false; }

const Session kLineSession = {description, runLineCommand, runLineFtp,
                              closeLine,   askNothing,     uploadLine};

__attribute__((format(printf, 2, 3))) void failBecause(Outcome& failure, const char* format, ...) {
    failure.ending = Ending::Failed;
    va_list args;
    va_start(args, format);
    std::vsnprintf(failure.reason, sizeof failure.reason, format, args);
    va_end(args);
}

// Opens the port; false with `failure` said when it cannot be had.
bool openPort(int port, int rate, Framing framing, Outcome& failure) {
    char device[kDeviceMax];
    portDevice(port, device);
    OpenOutcome opened = openSerial(device, rate, framing, line);
    switch (opened.opened) {
        case LineOpened::Opened:
            return true;
        case LineOpened::Missing:
            failBecause(failure,
                        "no serial port %.100s (port %d); RAVLO_PORT%d names another device.",
                        device, port, port);
            break;
        case LineOpened::Locked:
            failBecause(failure, "%.100s is in use by process %ld (its lock file says so).", device,
                        opened.holder);
            break;
        case LineOpened::InUse:
            failBecause(failure, "%.100s is in use by another program.", device);
            break;
        case LineOpened::NotSerial:
            failBecause(failure, "%.100s is not a serial port.", device);
            break;
        case LineOpened::LockRefused:
            failBecause(failure, "cannot make the lock file of %.100s: %s.", device,
                        std::strerror(opened.error));
            break;
        case LineOpened::LockNotFile: {
            char lock[kLockPathMax];
            lineLockPath(device, lock);
            failBecause(failure, "%.100s is not a lock file (a directory or FIFO?): remove it.",
                        lock);
            break;
        }
        case LineOpened::OwnTerminal:
            failBecause(failure, "%.100s is this terminal, not a modem's line.", device);
            break;
        case LineOpened::Failed:
            failBecause(failure, "cannot open %.100s: %s.", device, std::strerror(opened.error));
            break;
    }
    return false;
}

// The wait for the modem's answer to a dial: RAVLO_DIAL_WAIT seconds when
// set (an exchange that takes long to connect), else a minute.
DialTimes dialTimes() {
    DialTimes times;
    const char* wait = std::getenv("RAVLO_DIAL_WAIT");
    if (wait != nullptr && std::atoi(wait) > 0) times.answerMs = std::atoi(wait) * 1000;
    return times;
}

// Dials until connected or the user gives up; true when connected.
bool dialUntilConnected(const char* dial, const char* shown, Outcome& failure) {
    for (;;) {
        DialOutcome outcome = dialHost(line, profile, dial, shown, dialTimes());
        switch (outcome.end) {
            case DialEnd::Connected:
                return true;
            case DialEnd::Failed:
                sayStatus("%s.", replyMeaning(outcome.reply));
                break;
            case DialEnd::NoModem:
                sayStatus("The modem does not answer (is it switched on?).");
                break;
            case DialEnd::Cancelled:
                sayStatus("Dialing cancelled.");
                break;
            case DialEnd::Signalled:
                failBecause(failure, "dialing interrupted.");
                return false;
            case DialEnd::LineGone:
                failBecause(failure, "the serial line %.100s hung up.", line.device);
                return false;
        }
        sayStatus("Press R to dial again, any other key to leave.");
        int key = waitUserKey();
        if (key != 'r' && key != 'R') {
            failBecause(failure, "no connection made.");
            return false;
        }
    }
}

// "holds ";"" or "holds the control character 0x0d".
void heldText(char refused, char (&out)[40]) {
    unsigned char byte = static_cast<unsigned char>(refused);
    if (byte >= 0x20 && byte < 0x7f) {
        std::snprintf(out, sizeof out, "holds \"%c\"", refused);
    } else {
        std::snprintf(out, sizeof out, "holds the control character 0x%02x", byte);
    }
}

// The modem profile and the number of YOURINFO.$$$ made into the dial
// command; false with `failure` said when there is none to send.
bool dialFor(const LineInfo& info, char (&dial)[kDialCommandMax], char (&shown)[kDialCommandMax],
             Outcome& failure) {
    char error[kProfileErrorMax];
    if (!loadProfile(profile, error)) {
        failBecause(failure, "the modem profile %s.", error);
        return false;
    }
    DialNumber number;
    NumberReading reading = readNumber(info.phone.view(), number);
    char held[40];
    switch (info.found ? reading.fault : NumberFault::Empty) {
        case NumberFault::None:
            break;
        case NumberFault::Refused:
            heldText(reading.refused, held);
            failBecause(failure, "the telephone number in YOURINFO.$$$ %s, no dial character.",
                        held);
            return false;
        case NumberFault::TooLong:
            failBecause(failure, "the telephone number in YOURINFO.$$$ is too long to dial.");
            return false;
        case NumberFault::BadPort:
            failBecause(failure,
                        "the host in YOURINFO.$$$ has no port of 1-65535 after its \":\".");
            return false;
        case NumberFault::Empty:
            failBecause(failure, "no telephone number (YOURINFO.$$$): run setup first.");
            return false;
    }
    char refused = '\0';
    switch (dialCommand(profile, number, dial, refused)) {
        case DialRefusal::None:
            break;
        case DialRefusal::NoHosts:
            failBecause(failure,
                        "the %s modem dials telephone numbers only, and YOURINFO.$$$ "
                        "names a host.",
                        profile.name);
            return false;
        case DialRefusal::Unsafe:
            heldText(refused, held);
            failBecause(failure, "the dial command %s, which would end it: not sent.", held);
            return false;
    }
    numberText(number, shown);
    hostCall = number.kind == NumberKind::Host;
    return true;
}

}  // namespace

const Session* openLineSession(int port, int rate, const char* infoDir, const char* downloads,
                               Outcome& failure) {
    failure = Outcome{};
    LineInfo info = readInfo(infoDir);
    char dial[kDialCommandMax], shown[kDialCommandMax];
    if (!dialFor(info, dial, shown, failure)) return nullptr;
    Framing framing = framingOf(info.settings.view());
    if (!openPort(port, rate, framing, failure)) return nullptr;
    // A hang-up or SIGTERM while dialing ends ravlo before the launcher has
    // the session: the line and the terminal are let go all the same.
    setProgramCleanup(closeLine);

    std::snprintf(description, sizeof description, "the host dialled on %.100s at %d baud",
                  line.device, rate);
    std::snprintf(watch.userId, sizeof watch.userId, "%.*s", info.userId.length, info.userId.chars);
    std::snprintf(watch.fileBox, sizeof watch.fileBox, "%s", downloads);
    startUserTerminal();
    sayStatus("Port %d is %s, %d baud, %s.", port, line.device, rate,
              framing == Framing::SevenEven ? "7E1" : "8N1");
    if (!dialUntilConnected(dial, shown, failure)) {
        closeSerial(line);
        stopUserTerminal();
        return nullptr;
    }
    watchCarrier(line);
    if (hostCall && profile.telnet) startTelnet(line);
    watchLine(serialFd(line), lostMeanwhile);
    connected = true;
    watch.statusLine = true;
    watch.resume = profile.resume;
    watch.rate = rate;
    watch.connectedAtMs = monotonicMs();
    sayStatus("Connected. Ctrl-] brings the menu up at any moment.");
    Outcome first = untilPrompt();
    if (first.ending == Ending::Lost) {
        failure = first;
        return nullptr;
    }
    return &kLineSession;
}
