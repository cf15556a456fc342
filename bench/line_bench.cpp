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
//
//   line_bench [RATE...]     default 2400 9600
#include <signal.h>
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

// Types `typed` at the manual prompt and times it to the host.
Figure timeChoice(PtyProgram& ravlo, const std::string& hostLog, const std::string& typed) {
    long before = static_cast<long>(slurp(hostLog).size());
    sendKeys(ravlo, "l");
    readUntilQuiet(ravlo, nowMs());
    sendKeys(ravlo, typed);
    readUntilQuiet(ravlo, nowMs());
    double enter = sendKeys(ravlo, kKeyEnter);
    Figure figure;
    std::string want = typed + "\r";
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

pid_t startModem(const std::string& dir, const std::string& home) {
    unlink((dir + "/ready").c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(127);
        std::string port = dir + "/port", ready = dir + "/ready", log = dir + "/host.log";
        std::string path = "PATH=" + home + "/bin:/usr/bin:/bin", homeVar = "HOME=" + home;
        execl(HAYESMODEM_BIN, "hayesmodem", "--port", port.c_str(), "--ready", ready.c_str(),
              "--host-log", log.c_str(), "--connect-delay", "100", "--", "env", "-i", path.c_str(),
              homeVar.c_str(), "TERM=dumb", "PS1=$ ", "bash", "--login", "--noprofile", "--norc",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 500 && access((dir + "/ready").c_str(), F_OK) != 0; ++i) usleep(10000);
    return pid;
}

void writeText(const std::string& path, std::string_view text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> rates;
    for (int i = 1; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
    if (rates.empty()) rates = {2400, 9600};

    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);
    std::string home = scratch + "/host", line = scratch + "/line";
    mkdir(home.c_str(), 0755);
    mkdir((home + "/bin").c_str(), 0755);
    mkdir(line.c_str(), 0755);
    writeText(scratch + "/YOURINFO.$$$",
              "jdoe\r\njdoe@example.net\r\n5551234\r\n8N1\r\nc:\\ravlo\r\n");
    // An ftp on the host that asks what a real one asks.
    writeText(home + "/bin/ftp",
              "#!/bin/sh\nprintf 'Name (%s:jdoe): ' \"$1\"; read a\nprintf 'Password:'; read b\n"
              "printf 'ftp> '; read c\n",
              0755);
    std::string screen = startScreen(scratch);
    writeText(home + "/screen.bin", screen + std::string(kMarker));

    std::printf(
        "The dial-up line: ravlo on an 80x25 pty, the modem emulator passing ten bits a\n"
        "character at the port's rate, its host bash behind a login prompt.\n\n");
    bool failed = false;
    std::vector<Figure> firstRate;
    for (int rate : rates) {
        unlink((line + "/host.log").c_str());
        pid_t modem = startModem(line, home);
        PtyProgram ravlo;
        launchOnPty(ravlo, {{RAVLO_BIN, "1", std::to_string(rate)},
                            scratch,
                            {"RAVLO_PORT1=" + line + "/port", "SHELL=/bin/sh"},
                            -1});
        if (!waitForMenu(ravlo)) {
            std::printf("%d baud: the menu never came up: no figures.\n", rate);
            failed = true;
        } else {
            std::printf("%d baud\n%-34s %8s %14s\n", rate, "choice", "to host", "ENTER to host");
            for (const Choice& choice : kChoices) {
                std::vector<double> times;
                Figure figure;
                for (int round = 0; round < kRounds; ++round) {
                    figure = timeChoice(ravlo, line + "/host.log", choice.typed);
                    failed = failed || figure.ms < 0 || figure.bytes < 0;
                    times.push_back(figure.ms);
                }
                std::sort(times.begin(), times.end());
                std::printf("%-34s %6ld B %11.0f ms   (median of %d; %.0f-%.0f)\n", choice.what,
                            figure.bytes, times[kRounds / 2], kRounds, times.front(), times.back());
            }
            double drawn = timeScreen(ravlo);
            failed = failed || drawn < 0;
            std::printf("%-34s %6zu B %11.0f ms   (from the host)\n",
                        "reference: the menu's start screen", screen.size(), drawn);
            std::printf("\n");
        }
        sendKeys(ravlo, "q");
        finishProgram(ravlo, 10000);
        kill(modem, SIGTERM);
        waitpid(modem, nullptr, 0);
    }
    removeTree(scratch);
    if (failed) std::printf("SOME MEASUREMENTS DID NOT SETTLE.\n");
    return failed ? 1 : 0;
}
