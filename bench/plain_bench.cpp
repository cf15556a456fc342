// Bytes per choice: the same choices made in the full-screen menu and in its
// plain numbered form (TERM=dumb), each from the start of navmenu to its end,
// on the demo data; the time those bytes take at 300 and 2400 baud. The plain
// form's bytes include the terminal's echo of what is typed (a line in its
// own line mode, as a host's echo would be on a real line). A choice whose
// two hand-offs differ, or plain output holding an escape, makes the figures
// untrustworthy: the program then exits 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ptyrun.h"

namespace {

struct Choice {
    const char* what;
    const char* room;  // CURROOM.$$$'s line
    std::vector<std::string> screenKeys;
    std::vector<std::string> plainLines;
};

std::string down(int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += kKeyDown;
    return keys;
}

struct Run {
    long bytes = 0;
    std::string handOff;
    bool escapes = false;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

Run run(const std::string& navmenu, const std::string& source, const Choice& choice, bool plain) {
    std::string scratch = makeDemoCopy(source);
    std::ofstream(scratch + "/CURROOM.$$$", std::ios::binary) << choice.room << "\r\n";
    PtyProgram program;
    std::string escapes;
    ChunkSeen seen = [&escapes](double, const char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (bytes[i] == '\x1b') escapes += 'E';
    };
    std::vector<std::string> env;
    if (plain) env.push_back("TERM=dumb");
    launchOnPty(program, {{navmenu}, scratch, env, -1});
    readUntilQuiet(program, program.startedMs, 40, 10000, seen);
    const std::vector<std::string>& keys = plain ? choice.plainLines : choice.screenKeys;
    for (size_t i = 0; i < keys.size(); ++i) {
        double sent = sendKeys(program, plain ? keys[i] + "\r" : keys[i]);
        if (i + 1 < keys.size()) readUntilQuiet(program, sent, 40, 10000, seen);
    }
    finishProgram(program);
    Run result;
    result.bytes = program.totalBytes;
    result.handOff = readAll(scratch + "/TEMPFILE.$$$");
    result.escapes = !escapes.empty();
    removeTree(scratch);
    return result;
}

double seconds(long bytes, int baud) { return static_cast<double>(bytes) * 10 / baud; }

}  // namespace

int main(int argc, char** argv) {
    std::string navmenu = argc > 1 ? argv[1] : navmenuPath(NAVMENU_BIN);
    std::string source = NAVMENU_SOURCE_DIR;
    const std::string enter(kKeyEnter), tab(kKeyTab);
    const std::vector<Choice> choices = {
        {"a group from the use list", " Town Square", {enter}, {"1"}},
        {"a group from a hierarchy listing (alt*)",
         " Town Square",
         {down(8), enter, std::string(kKeyDown), enter},
         {"9", "2"}},
        {"a service in a department (Post Office, mail)",
         " Town Square",
         {tab, std::string(kKeyDown), enter, enter},
         {"d", "2", "1"}},
        {"an ftp entry (University, Software Archive)",
         " University",
         {tab, std::string(kKeyDown), enter, enter},
         {"d", "2", "1"}},
        {"a command letter (q)", " Town Square", {"q"}, {"q"}},
        {"the manual command (l, ls)", " Town Square", {"l", "ls\r"}, {"l", "ls"}},
    };
    std::printf("Bytes per choice, navmenu from start to hand-off, demo data, 80x25 pty\n");
    std::printf(
        "full screen: TERM=xterm-256color; plain: TERM=dumb (the typed lines' echo included)\n\n");
    std::printf("%-48s %7s %7s %7s  %9s %9s  %9s %9s\n", "choice", "screen", "plain", "ratio",
                "300 scr", "300 pln", "2400 scr", "2400 pln");
    bool trustworthy = true;
    for (const Choice& choice : choices) {
        Run screen = run(navmenu, source, choice, false);
        Run plain = run(navmenu, source, choice, true);
        bool same = !screen.handOff.empty() && screen.handOff == plain.handOff;
        trustworthy = trustworthy && same && !plain.escapes;
        std::printf("%-48s %7ld %7ld %7.2f  %8.1fs %8.1fs  %8.2fs %8.2fs%s%s\n", choice.what,
                    screen.bytes, plain.bytes,
                    static_cast<double>(plain.bytes) / static_cast<double>(screen.bytes),
                    seconds(screen.bytes, 300), seconds(plain.bytes, 300),
                    seconds(screen.bytes, 2400), seconds(plain.bytes, 2400),
                    same ? "" : "  HAND-OFFS DIFFER", plain.escapes ? "  ESCAPE IN PLAIN" : "");
    }
    return trustworthy ? 0 : 1;
}
