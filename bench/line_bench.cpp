// The dial-up line: what crosses it for one choice, and how long that takes,
// against a whole menu screen drawn over the same line. ravlo runs on an
// 80x25 pseudo-terminal on the demo data, its port the modem emulator of the
// tests (hayesmodem at the far end of a socat pair, passing bytes at the
// port's rate, ten bits a character), its host a bash behind a login prompt.
// Each choice is typed at the manual prompt; the time runs from its ENTER to
// the host's shell having received the command's last byte (the emulator's
// host log). The reference is navmenu's start screen (its bytes counted on a
// pseudo-terminal, as wire_bench counts them) sent by the host over the same
// line: ENTER on `cat` of those bytes to the last of them at the user's end.
// The choices' times are medians of five rounds; bytes do not move.
// Then the same over a dialed host name: the emulator as a WiFi modem puts
// the call through to a real telnetd on 127.0.0.1 (ravlo answering its
// negotiation, every CR sent as CR NUL). Last, an upload from the file box
// (ZMODEM, lrzsz's sz into the host's rz) of eight seconds' worth of the
// line: U to "Sent", as bytes a second against the line's ten bits a byte.
//
//   line_bench [RATE...]     default 1200 2400 9600
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ptyrun.h"

namespace {

constexpr std::string_view kMarker = "<<screen end>>";
constexpr int kRounds = 5;

struct Choice {
    const char* what;
    std::string typed;  // at the manual prompt
};

const Choice kChoices[] = {
    {"mail", "mail"},
    {"a newsgroup (trn comp.ai)", "trn comp.ai"},
    {"a telnet entry", "telnet library.example.net"},
    {"a gopher entry", "gopher gopher.example.org 70"},
    {"an ftp entry, with its answers", "ftp ftp.example.net"},
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool menuShown(const PtyProgram& program) {
    return rowText(shownScreen(program.vt), 0).find("NEWSGROUPS:") != std::string::npos;
}

// Reads until the menu is up, pressing the key ravlo's line after a command
// asks for.
bool waitForMenu(PtyProgram& program, int limitMs = 30000) {
    for (double until = nowMs() + limitMs; nowMs() < until;) {
        readUntilQuiet(program, nowMs(), 60, limitMs);
        if (screenHas(program, kCommandEnded)) {
            sendKeys(program, kKeyEnter);
            continue;
        }
        if (menuShown(program)) return true;
        if (program.ended) return false;
    }
    return false;
}

// navmenu's start screen as the terminal gets it.
std::string startScreen(const std::string& dir) {
    PtyProgram menu;
    std::string bytes;
    launchOnPty(menu, {{navmenuPath(NAVMENU_BIN)}, dir, {}, -1});
    readUntilQuiet(menu, menu.startedMs, 60, 10000,
                   [&](double, const char* b, size_t n) { bytes.append(b, n); });
    sendKeys(menu, "q");
    finishProgram(menu);
    return bytes;
}

struct Figure {
    long bytes = -1;  // to the host
    double ms = -1;   // ENTER to the host's last byte
};

// Types `typed` at the manual prompt and times it to the host; `end` is the
// line end as the host gets it.
Figure timeChoice(PtyProgram& ravlo, const std::string& hostLog, const std::string& typed,
                  const std::string& end) {
    long before = static_cast<long>(slurp(hostLog).size());
    sendKeys(ravlo, "l");
    readUntilQuiet(ravlo, nowMs());
    sendKeys(ravlo, typed);
    readUntilQuiet(ravlo, nowMs());
    double enter = sendKeys(ravlo, kKeyEnter);
    Figure figure;
    std::string want = typed + end;
    for (double until = enter + 20000; nowMs() < until;) {
        std::string log = slurp(hostLog);
        if (log.size() >= before + want.size() && log.compare(before, want.size(), want) == 0) {
            figure.ms = nowMs() - enter;
            break;
        }
        readUntilQuiet(ravlo, nowMs(), 1, 2);
    }
    if (!waitForMenu(ravlo)) return Figure{};
    figure.bytes = static_cast<long>(slurp(hostLog).size()) - before;
    return figure;
}

// ENTER on `cat screen` to the marker after the screen's bytes.
double timeScreen(PtyProgram& ravlo) {
    sendKeys(ravlo, "l");
    readUntilQuiet(ravlo, nowMs());
    sendKeys(ravlo, "cat screen.bin");
    readUntilQuiet(ravlo, nowMs());
    double enter = sendKeys(ravlo, kKeyEnter), at = -1;
    std::string seen;
    for (double until = enter + 60000; at < 0 && nowMs() < until && !ravlo.ended;) {
        readUntilQuiet(ravlo, enter, 60, 60000, [&](double ms, const char* b, size_t n) {
            seen.append(b, n);
            if (at < 0 && seen.find(kMarker) != std::string::npos) at = ms;
        });
    }
    waitForMenu(ravlo);
    return at;
}

// The emulator; with `wifi` a WiFi modem that reaches bbs.example.net.
pid_t startModem(const std::string& dir, const std::string& home, bool wifi) {
    unlink((dir + "/ready").c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(127);
        std::string port = dir + "/port", ready = dir + "/ready", log = dir + "/host.log";
        std::string path = "PATH=" + home + "/bin:/usr/bin:/bin", homeVar = "HOME=" + home;
        const char* dialect = wifi ? "tcpser" : "hayes";
        execl(HAYESMODEM_BIN, "hayesmodem", "--port", port.c_str(), "--ready", ready.c_str(),
              "--host-log", log.c_str(), "--connect-delay", "100", "--dialect", dialect, "--host",
              "bbs.example.net", "--", "env", "-i", path.c_str(), homeVar.c_str(), "TERM=dumb",
              "PS1=$ ", "bash", "--login", "--noprofile", "--norc", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && access((dir + "/ready").c_str(), F_OK) != 0; ++i) usleep(10000);
    return pid;
}

void writeText(const std::string& path, std::string_view text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

int freePort() {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(sock, reinterpret_cast<sockaddr*>(&at), &size);
    close(sock);
    return ntohs(at.sin_port);
}

// telnetd under socat on `port`, its login the host's shell in `home`.
pid_t startTelnetd(const std::string& scratch, const std::string& home, int port) {
    std::string login = scratch + "/login.sh";
    writeText(login,
              "#!/bin/sh\nprintf 'host login: '\nread name\ncd '" + home + "'\nexec env -i PATH='" +
                  home + "/bin:/usr/bin:/bin' HOME='" + home +
                  "' TERM=dumb PS1='$ ' bash --noprofile --norc -i\n",
              0755);
    pid_t pid = fork();
    if (pid == 0) {
        std::string listen =
            "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork";
        std::string exec = "EXEC:/usr/sbin/telnetd -h -E " + login + ",nofork";
        execlp("socat", "socat", listen.c_str(), exec.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(300 * 1000);
    return pid;
}

// U in the file box on a file of `bytes`, to "Sent"; the menu back after.
double timeUpload(PtyProgram& ravlo, const std::string& scratch, long bytes) {
    mkdir((scratch + "/downloads").c_str(), 0755);
    writeText(scratch + "/downloads/upload.bin", std::string(static_cast<size_t>(bytes), 'u'));
    sendKeys(ravlo, "f");
    readUntilQuiet(ravlo, nowMs());
    double u = sendKeys(ravlo, "u"), at = -1;
    for (double until = u + 120000; at < 0 && nowMs() < until && !ravlo.ended;) {
        readUntilQuiet(ravlo, nowMs(), 1, 50);
        if (screenHas(ravlo, "Sent upload.bin")) at = nowMs() - u;
    }
    sendKeys(ravlo, "\x1b");
    waitForMenu(ravlo);
    unlink((scratch + "/downloads/upload.bin").c_str());
    return at;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
    if (rates.empty()) rates = {1200, 2400, 9600};

    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);
    std::string home = scratch + "/host", line = scratch + "/line";
    mkdir(home.c_str(), 0755);
    mkdir((home + "/bin").c_str(), 0755);
    mkdir(line.c_str(), 0755);
    // An ftp on the host that asks what a real one asks.
    writeText(home + "/bin/ftp",
              "#!/bin/sh\nprintf 'Name (%s:jdoe): ' \"$1\"; read a\nprintf 'Password:'; read b\n"
              "printf 'ftp> '; read c\n",
              0755);
    // telnet and gopher stand-ins that end at once: a real client installed
    // for other tests would wait for the user.
    for (const char* client : {"telnet", "gopher"})
        writeText(home + "/bin/" + client, "#!/bin/sh\necho \"$0 $*\"\n", 0755);
    std::string screen = startScreen(scratch);
    writeText(home + "/screen.bin", screen + std::string(kMarker));

    std::printf(
        "The dial-up line: ravlo on an 80x25 pty, the modem emulator passing ten bits a\n"
        "character at the port's rate, its host bash behind a login prompt.\n\n");
    int telnetPort = freePort();
    pid_t telnetd = startTelnetd(scratch, home, telnetPort);
    bool failed = false;
    for (int rate : rates) {
        for (bool wifi : {false, true}) {
            writeText(scratch + "/YOURINFO.$$$",
                      "jdoe\r\njdoe@example.net\r\n" +
                          (wifi ? "bbs.example.net:" + std::to_string(telnetPort) : "5551234") +
                          "\r\n8N1\r\nc:\\ravlo\r\n");
            unlink((line + "/host.log").c_str());
            pid_t modem = startModem(line, home, wifi);
            PtyProgram ravlo;
            launchOnPty(ravlo, {{RAVLO_BIN, "1", std::to_string(rate)},
                                scratch,
                                {"RAVLO_PORT1=" + line + "/port", "SHELL=/bin/sh",
                                 "XDG_CONFIG_HOME=" + scratch + "/config"},
                                -1});
            const char* what = wifi ? "a dialed host name (telnetd)" : "a telephone number";
            if (!waitForMenu(ravlo)) {
                std::printf("%d baud, %s: the menu never came up: no figures.\n", rate, what);
                failed = true;
            } else {
                std::printf("%d baud, %s\n%-34s %8s %14s\n", rate, what, "choice", "to host",
                            "ENTER to host");
                for (const Choice& choice : kChoices) {
                    std::vector<double> times;
                    Figure figure;
                    for (int round = 0; round < kRounds; ++round) {
                        figure = timeChoice(ravlo, line + "/host.log", choice.typed,
                                            wifi ? std::string("\r\0", 2) : "\r");
                        failed = failed || figure.ms < 0 || figure.bytes < 0;
                        times.push_back(figure.ms);
                    }
                    std::sort(times.begin(), times.end());
                    std::printf("%-34s %6ld B %11.0f ms   (median of %d; %.0f-%.0f)\n", choice.what,
                                figure.bytes, times[kRounds / 2], kRounds, times.front(),
                                times.back());
                }
                if (!wifi) {
                    double drawn = timeScreen(ravlo);
                    failed = failed || drawn < 0;
                    std::printf("%-34s %6zu B %11.0f ms   (from the host)\n",
                                "reference: the menu's start screen", screen.size(), drawn);
                    long bytes = rate * 8 / 10;
                    double ms = timeUpload(ravlo, scratch, bytes);
                    failed = failed || ms < 0;
                    std::printf(
                        "%-34s %6ld B %11.0f ms   %.0f B/s of the line's %d B/s (%.0f %%)\n",
                        "upload (ZMODEM, U to \"Sent\")", bytes, ms, bytes * 1000.0 / ms, rate / 10,
                        bytes * 1000.0 / ms * 100 / (rate / 10));
                }
                std::printf("\n");
            }
            sendKeys(ravlo, "q");
            finishProgram(ravlo, 10000);
            kill(modem, SIGTERM);
            waitpid(modem, nullptr, 0);
        }
    }
    kill(telnetd, SIGTERM);
    waitpid(telnetd, nullptr, 0);
    removeTree(scratch);
    if (failed) std::printf("SOME MEASUREMENTS DID NOT SETTLE.\n");
    return failed ? 1 : 0;
}
