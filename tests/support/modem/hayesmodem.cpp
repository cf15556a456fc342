// A Hayes modem for tests, at the far end of a pseudo-terminal pair made by
// socat that stands for the serial cable: PORT is the end the program under
// test opens as its serial port, PORT.modem the modem's. It answers AT
// commands with the real result codes, passes bytes at the rate the port was
// opened with (read from the port's end, which it opens first, only for
// tcgetattr), takes the framing from the parity of the "AT" it is sent, as a
// modem does, and on a dial connects the call to a host: a login prompt, then
// a real shell in a pseudo-terminal. DTR dropped (the rate set to 0), the
// shell ending, or SIGUSR1 drops the carrier: "NO CARRIER", and the cable
// goes dead (socat ends, so the port hangs up: a pseudo-terminal has no DCD
// line to drop). "+++" after and before a second's silence goes back to
// command mode with the call up (ATH hangs up, ATO goes on). SIGTERM ends it
// and the cable.
//
//   hayesmodem --port PATH [--dial RESULT] [--mute] [--ignore-dtr] [--host-log FILE]
//              [--connect-delay MS] [--ready FILE] [--dialect NAME] [--upper-only]
//              [--host NAME]... -- SHELL ARGS...
//
// RESULT: connect (the default), busy, no-carrier, no-dialtone, no-answer,
// error, silent (no result at all). --mute: the modem answers nothing.
// --ignore-dtr: a dropped DTR does not hang up (a modem set to AT&D0).
// The host log gets every byte the host was sent: the login name line, then
// all the shell received.
// --dialect: the device it stands for, in how it takes a dial of a host name
// and the words it answers: hayes (telephone numbers only; "CONNECT 2400"),
// zimodem (ATD"host:port", ATDT"..." with telnet spoken by the device;
// a bare "CONNECT"), retrowifi (ATDT host[:port], port 23; "DIALING
// host:port", then "CONNECT 2400"), tcpser (ATDT host:port; "CONNECT 2400").
// A host name dialed is called on 127.0.0.1 at its port when it is one of
// the --host names (NO ANSWER otherwise). --upper-only: commands in lower
// case are not seen at all, as on devices that take upper case only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t dropRequested = 0;
volatile sig_atomic_t stopRequested = 0;

enum class State { Command, Dialing, Login, Online };

struct Modem {
    int line = -1;  // our end of the cable
    int port = -1;  // the computer's end, read for its modes only
    int hostLog = -1;
    int shell = -1;  // master of the host shell's terminal
    pid_t shellPid = -1;
    State state = State::Command;
    bool echo = true;
    bool sevenEven = false;
    bool mute = false;
    bool followDtr = true;  // AT&D2; --ignore-dtr is AT&D0
    bool callUp = false;    // in command mode after "+++" with the call still up
    double lastFromComputer = 0;
    int plusses = 0;  // of an escape "+++" after a second's silence
    double plusAt = 0;
    std::string dialResult = "connect";
    int connectDelayMs = 300;
    double dialAt = 0;
    std::string command;  // the AT line being typed
    std::string loginName;
    std::string toComputer;          // waiting to go out at the line's rate
    double outNext = 0, inNext = 0;  // when the next byte may pass, each way
    char** shellArgs = nullptr;
    pid_t cable = -1;  // socat
    std::string dialect = "hayes";
    bool upperOnly = false;
    std::vector<std::string> hosts;
    int hostPort = 0;        // the call's port on 127.0.0.1, when a host was dialed
    std::string hostShown;   // host:port as dialed
    bool translate = false;  // the device speaks telnet to the server itself
    int iacStage = 0;        // of the server's telnet commands, when translating
    unsigned char iacVerb = 0;
};

void cutCable(Modem& m) {
    if (m.cable <= 0) return;
    kill(m.cable, SIGTERM);
    waitpid(m.cable, nullptr, 0);
    m.cable = -1;
}

// socat's pty pair; true once both ends exist.
bool layCable(Modem& m, const std::string& port, const std::string& far) {
    pid_t parent = getpid();
    m.cable = fork();
    if (m.cable == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        std::string a = "pty,raw,echo=0,link=" + port, b = "pty,raw,echo=0,link=" + far;
        execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
        if (access(port.c_str(), F_OK) == 0 && access(far.c_str(), F_OK) == 0) return true;
        if (waitpid(m.cable, nullptr, WNOHANG) == m.cable) return false;
        usleep(10000);
    }
    return false;
}

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int portRate(const Modem& m) {
    termios modes;
    if (tcgetattr(m.port, &modes) != 0) return 0;
    switch (cfgetospeed(&modes)) {
        case B0:
            return 0;
        case B300:
            return 300;
        case B600:
            return 600;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 9600;
    }
}

void toComputer(Modem& m, const std::string& text) { m.toComputer += text; }

void result(Modem& m, const std::string& code) {
    if (!m.mute) toComputer(m, "\r\n" + code + "\r\n");
}

void logHost(Modem& m, const char* bytes, size_t count) {
    if (m.hostLog >= 0 && write(m.hostLog, bytes, count) < 0) {
    }
}

void endShell(Modem& m) {
    if (m.shellPid <= 0 && m.shell >= 0) {  // a call to a server
        close(m.shell);
        m.shell = -1;
    }
    if (m.shellPid <= 0) return;
    kill(-m.shellPid, SIGHUP);
    kill(m.shellPid, SIGHUP);
    usleep(50000);
    // Both: a shell just forked may not lead its process group yet.
    kill(-m.shellPid, SIGKILL);
    kill(m.shellPid, SIGKILL);
    waitpid(m.shellPid, nullptr, 0);
    m.shellPid = -1;
}

void startShell(Modem& m) {
    pid_t pid = forkpty(&m.shell, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execvp(m.shellArgs[0], m.shellArgs);
        _exit(127);
    }
    m.shellPid = pid;
    fcntl(m.shell, F_SETFL, O_NONBLOCK);
}

// Flushes what is still owed to the computer, then the cable goes dead.
[[noreturn]] void hangUp(Modem& m) {
    endShell(m);
    result(m, "NO CARRIER");
    for (char c : m.toComputer) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (m.sevenEven && __builtin_parity(byte & 0x7f)) byte |= 0x80;
        if (write(m.line, &byte, 1) < 0) break;
    }
    tcdrain(m.line);
    usleep(20000);
    cutCable(m);
    _exit(0);
}

// What follows D in a dial of a host name, the host and port in `host` and
// `port`; false for a telephone number. The dialect's form only.
bool hostDialed(Modem& m, std::string target, std::string& host, int& port, bool& ok) {
    ok = true;
    bool telnet = !target.empty() && (target[0] == 'T' || target[0] == 't');
    if (!target.empty() && strchr("TtPp", target[0])) target.erase(0, 1);
    bool quoted = target.size() >= 2 && target.front() == '"' && target.back() == '"';
    if (quoted) target = target.substr(1, target.size() - 2);
    if (m.dialect == "retrowifi" && !target.empty() && strchr("+=-", target[0])) target.erase(0, 1);
    bool named = false;
    for (char c : target) named = named || isalpha(static_cast<unsigned char>(c)) || c == ':';
    if (!named) return false;
    if (m.dialect == "hayes" || (m.dialect == "zimodem") != quoted) {
        ok = false;
        return true;
    }
    m.translate = m.dialect == "zimodem" && telnet;
    size_t colon = target.rfind(':');
    port = 23;
    host = target;
    if (colon != std::string::npos) {
        host = target.substr(0, colon);
        port = atoi(target.c_str() + colon + 1);
    }
    if (!host.empty() && host.front() == '[') host = host.substr(1, host.size() - 2);
    return true;
}

void runCommand(Modem& m, std::string line) {
    std::string typed = line;
    if (m.upperOnly && line.rfind("AT", 0) != 0) return;  // lower case: not seen
    for (char& c : line) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (m.upperOnly && line != typed) return;
    if (line.rfind("AT", 0) != 0) return;  // not for the modem
    std::string rest = line.substr(2);
    if (m.callUp && (rest == "H" || rest == "H0")) {
        result(m, "OK");
        hangUp(m);
    }
    if (m.callUp && rest == "O") {
        m.callUp = false;
        m.state = State::Online;
        return;
    }
    size_t dial = rest.find('D');
    while (dial != std::string::npos && dial > 0 && rest[dial - 1] == '&')
        dial = rest.find('D', dial + 1);
    if (dial != std::string::npos) {
        std::string host;
        int port = 0;
        bool ok = true;
        m.hostPort = 0;
        if (hostDialed(m, typed.substr(2 + dial + 1), host, port, ok)) {
            if (!ok) return result(m, "ERROR");
            bool known = false;
            for (const std::string& h : m.hosts)
                known = known || strcasecmp(h.c_str(), host.c_str()) == 0;
            m.hostPort = known ? port : -1;
            m.hostShown = host + ":" + std::to_string(port);
        }
        m.state = State::Dialing;
        m.dialAt = now() + m.connectDelayMs / 1000.0;
        return;
    }
    if (rest.find("E0") != std::string::npos) m.echo = false;
    if (rest.find("E1") != std::string::npos || rest.find('Z') != std::string::npos) m.echo = true;
    for (char c : rest) {
        if (!isalnum(static_cast<unsigned char>(c)) && !strchr("&%\\=?; ", c)) {
            result(m, "ERROR");
            return;
        }
    }
    result(m, "OK");
}

void callServer(Modem& m) {
    int sock = m.hostPort > 0 ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m.hostPort > 0 ? m.hostPort : 0));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m.dialect == "retrowifi") result(m, "DIALING " + m.hostShown);
    if (sock < 0 || connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (sock >= 0) close(sock);
        return result(m, "NO ANSWER");
    }
    fcntl(sock, F_SETFL, O_NONBLOCK);
    m.shell = sock;
    m.shellPid = -1;
    result(m, m.dialect == "zimodem" ? "CONNECT" : "CONNECT " + std::to_string(portRate(m)));
    m.state = State::Online;
}

// A server's telnet commands taken out and declined (but echo and
// suppress go-ahead, which are taken), as a device that speaks telnet does.
std::string translated(Modem& m, const char* in, ssize_t count) {
    std::string data, reply;
    for (ssize_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        switch (m.iacStage) {
            case 0:
                if (c == 255)
                    m.iacStage = 1;
                else
                    data += static_cast<char>(c);
                break;
            case 1:
                m.iacStage = 0;
                if (c == 255)
                    data += static_cast<char>(c);
                else if (c >= 251)
                    m.iacVerb = c, m.iacStage = 2;
                else if (c == 250)
                    m.iacStage = 3;
                break;
            case 2: {
                bool take = m.iacVerb == 251 && (c == 1 || c == 3);
                unsigned char answer = m.iacVerb >= 253 ? 252 : take ? 253 : 254;
                if (m.iacVerb != 254 && m.iacVerb != 252)
                    reply += std::string{static_cast<char>(255), static_cast<char>(answer),
                                         static_cast<char>(c)};
                m.iacStage = 0;
                break;
            }
            case 3:
                if (c == 255) m.iacStage = 4;
                break;
            case 4:
                m.iacStage = c == 240 ? 0 : 3;
                break;
        }
    }
    if (!reply.empty() && write(m.shell, reply.data(), reply.size()) < 0) {
    }
    return data;
}

void finishDial(Modem& m) {
    const std::string& r = m.dialResult;
    if (r == "silent") return;  // stays "dialing" for ever
    m.state = State::Command;
    if (r == "busy") return result(m, "BUSY");
    if (r == "no-carrier") return result(m, "NO CARRIER");
    if (r == "no-dialtone") return result(m, "NO DIALTONE");
    if (r == "no-answer") return result(m, "NO ANSWER");
    if (r == "error") return result(m, "ERROR");
    if (m.hostPort != 0) return callServer(m);
    result(m, "CONNECT " + std::to_string(portRate(m)));
    toComputer(m, std::string("\r\nThe test host (line ") + (m.sevenEven ? "7E1" : "8N1") +
                      ")\r\n\r\nhost login: ");
    m.state = State::Login;
}

void fromComputer(Modem& m, unsigned char byte) {
    // The framing, as a modem learns it: 'T' (three ones) with its parity bit.
    if (m.state == State::Command && !m.command.empty() && (m.command.back() & 0x5f) == 'A' &&
        (byte & 0x7f) == 'T') {
        m.sevenEven = (byte & 0x80) != 0;
    }
    if (m.sevenEven) byte &= 0x7f;
    char c = static_cast<char>(byte);
    switch (m.state) {
        case State::Command:
            if (m.echo && !m.mute) toComputer(m, std::string(1, c));
            if (c == '\r') {
                std::string line = m.command;
                m.command.clear();
                runCommand(m, line);
            } else if (c != '\n') {
                m.command += c;
            }
            return;
        case State::Dialing:  // any key aborts a dial
            m.state = State::Command;
            result(m, "NO CARRIER");
            return;
        case State::Login:
            logHost(m, &c, 1);
            if (c == '\r') {
                toComputer(m, "\r\n");
                startShell(m);
                m.state = State::Online;
            } else if (c != '\n') {
                toComputer(m, std::string(1, c));
                m.loginName += c;
            }
            return;
        case State::Online: {
            double t = now();
            bool escape = c == '+' && (m.plusses > 0 || t - m.lastFromComputer >= 1.0);
            m.plusses = escape ? m.plusses + 1 : 0;
            m.plusAt = t;
            m.lastFromComputer = t;
            logHost(m, &c, 1);
            if (m.translate && (c == '\xff' || c == '\r')) {
                const char pair[2] = {c, c == '\r' ? '\0' : c};
                if (write(m.shell, pair, 2) < 0) hangUp(m);
                return;
            }
            if (write(m.shell, &c, 1) < 0) hangUp(m);
            return;
        }
    }
}

// How many bytes the line carries by now at `rate` (ten bits a character),
// counting from `next`; an idle line saves up no more than 10 ms.
long owed(double& next, int rate) {
    if (rate <= 0) return 0;
    double t = now(), per = 10.0 / rate;
    if (next < t - 0.01) next = t - 0.01;
    return static_cast<long>((t - next) / per);
}

void pump(Modem& m) {
    int rate = portRate(m);
    if (rate == 0 && m.followDtr && (m.state != State::Command || m.callUp)) hangUp(m);
    // A second's silence after "+++": the modem listens to commands again.
    if (m.state == State::Online && m.plusses == 3 && now() - m.plusAt >= 1.0) {
        m.plusses = 0;
        m.state = State::Command;
        m.callUp = true;
        result(m, "OK");
    }
    double per = rate > 0 ? 10.0 / rate : 0;

    // Computer -> modem, no faster than the line.
    long may = owed(m.inNext, rate);
    if (may > 0) {
        unsigned char in[512];
        long want = may < static_cast<long>(sizeof in) ? may : static_cast<long>(sizeof in);
        ssize_t got = read(m.line, in, want);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            endShell(m);
            cutCable(m);
            _exit(0);
        }
        if (got > 0) {
            m.inNext += got * per;
            for (ssize_t i = 0; i < got; ++i) fromComputer(m, in[i]);
        }
    }

    // Host -> modem.
    if (m.shell >= 0 && m.toComputer.size() < 4096) {
        char out[1024];
        ssize_t got = read(m.shell, out, sizeof out);
        if (got > 0) toComputer(m, m.translate ? translated(m, out, got) : std::string(out, got));
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) hangUp(m);
    }

    // Modem -> computer, no faster than the line.
    long due = owed(m.outNext, rate);
    if (due > 0 && !m.toComputer.empty()) {
        long n = due < static_cast<long>(m.toComputer.size()) ? due : m.toComputer.size();
        std::string chunk = m.toComputer.substr(0, n);
        for (char& c : chunk) {
            unsigned char byte = static_cast<unsigned char>(c);
            if (m.sevenEven) byte = __builtin_parity(byte & 0x7f) ? (byte | 0x80) : (byte & 0x7f);
            c = static_cast<char>(byte);
        }
        ssize_t put = write(m.line, chunk.data(), chunk.size());
        if (put > 0) {
            m.toComputer.erase(0, put);
            m.outNext += put * per;
        }
    }
    if (m.state == State::Dialing && now() >= m.dialAt) finishDial(m);
}

}  // namespace

int main(int argc, char** argv) {
    Modem m;
    const char* portPath = nullptr;
    const char* ready = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--mute") {
            m.mute = true;
            continue;
        }
        if (a == "--ignore-dtr") {
            m.followDtr = false;
            continue;
        }
        if (a == "--upper-only") {
            m.upperOnly = true;
            continue;
        }
        if (i + 1 >= argc) return 2;
        const char* v = argv[++i];
        if (a == "--port")
            portPath = v;
        else if (a == "--dial")
            m.dialResult = v;
        else if (a == "--connect-delay")
            m.connectDelayMs = atoi(v);
        else if (a == "--ready")
            ready = v;
        else if (a == "--dialect")
            m.dialect = v;
        else if (a == "--host")
            m.hosts.push_back(v);
        else if (a == "--host-log")
            m.hostLog = open(v, O_WRONLY | O_CREAT | O_APPEND, 0644);
        else
            return 2;
    }
    if (!portPath || i >= argc) {
        fprintf(stderr, "usage: hayesmodem --port PATH [options] -- SHELL ARGS...\n");
        return 2;
    }
    m.shellArgs = argv + i;
    std::string far = std::string(portPath) + ".modem";
    if (!layCable(m, portPath, far)) {
        fprintf(stderr, "hayesmodem: socat made no pseudo-terminal pair\n");
        cutCable(m);
        return 1;
    }
    m.line = open(far.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    m.port = open(portPath, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m.line < 0 || m.port < 0) {
        perror("hayesmodem: open");
        cutCable(m);
        return 1;
    }
    termios raw;
    tcgetattr(m.line, &raw);
    cfmakeraw(&raw);
    tcsetattr(m.line, TCSANOW, &raw);

    struct sigaction action {};
    action.sa_handler = [](int) { dropRequested = 1; };
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (ready) close(open(ready, O_WRONLY | O_CREAT, 0644));

    while (!stopRequested) {
        if (dropRequested && m.state != State::Command) hangUp(m);
        dropRequested = 0;
        pollfd watch[2] = {{m.line, POLLIN, 0}, {m.shell, POLLIN, 0}};
        poll(watch, m.shell >= 0 ? 2 : 1, 2);
        pump(m);
    }
    endShell(m);
    cutCable(m);
    return 0;
}
