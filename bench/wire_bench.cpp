// Bytes on the wire: runs the built navmenu on an 80x25 pseudo-terminal
// (UTF-8) on a copy of the demo data, presses the keys of a short session and
// counts what it sends for each action and in how many write() calls, beside
// the least any program could send for the same change of screen
// (wirecost.h). The session runs on six terminal types; on xterm-256color
// also a walk of 360 Downs through the alt listing, five Downs typed ahead,
// and dialog, whiptail and slrn doing the like in the same run.
//
//   wire_bench [--trace] [--slrn HOME PORT] [NAVMENU [SOURCE_DIR]]
//
// --trace prints each key's bytes (escaped) and the screen after each action.
// --slrn measures slrn's group list, its files in HOME, its news server on
// 127.0.0.1:PORT (bench/wire_news.sh starts one and passes both).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ptyrun.h"
#include "wirecost.h"

namespace {

struct Action {
    const char* name;
    std::vector<std::string_view> keys;  // pressed one at a time, each until quiet
    bool measured;                       // false: only gets the menu where the next one starts
    const char* landmark;                // text the screen must show afterwards ("" none)
};

struct Result {
    const char* name = "";
    long bytes = 0;
    long writes = 0;   // write() calls
    long updates = 0;  // keys pressed (each one update at most)
    WireBound bound;
    WireBound tight;        // the same with gaps bridged (lowerBound)
    double lastByteMs = 0;  // from the key to the last byte, the slowest key of the action
};

constexpr double kBitsPerByte = 10;  // 8N1: start bit, 8 data bits, stop bit

double secondsAt(long bytes, int baud) { return static_cast<double>(bytes) * kBitsPerByte / baud; }

double ratioOf(long bytes, long bound) {
    return bound > 0 ? static_cast<double>(bytes) / static_cast<double>(bound) : 0.0;
}

void addBound(WireBound& sum, const WireBound& part) {
    sum.changedCells += part.changedCells;
    sum.runs += part.runs;
    sum.colourChanges += part.colourChanges;
    sum.glyphBytes += part.glyphBytes;
    sum.moveBytes += part.moveBytes;
    sum.colourBytes += part.colourBytes;
}

bool screenShows(const VtScreen& screen, const char* text) {
    for (int r = 0; r < screen.rows; ++r)
        if (rowText(screen, r).find(text) != std::string::npos) return true;
    return false;
}

// The bytes as C escapes, so a reader can see every sequence.
std::string escaped(const char* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char buffer[8];
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void printScreen(const VtScreen& screen) {
    for (int r = 0; r < screen.rows; ++r) std::printf("  |%s|\n", rowText(screen, r).c_str());
}

// write() calls the process has made so far (/proc/PID/io), -1 if unknown.
long writeCalls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

// One key (or burst of keys sent at once), read until quiet, into `result`.
bool press(PtyProgram& program, std::string_view keys, Result& result, const ChunkSeen& show,
           int limitMs = 10000) {
    VtScreen before = shownScreen(program.vt);
    VtPen pen = program.vt.pen;
    long writesBefore = writeCalls(program.pid);
    double sent = sendKeys(program, keys);
    Burst burst = readUntilQuiet(program, sent, 40, limitMs, show);
    result.bytes += burst.bytes;
    result.writes += writeCalls(program.pid) - writesBefore;
    ++result.updates;
    result.lastByteMs = std::max(result.lastByteMs, burst.lastByteMs);
    addBound(result.bound, lowerBound(before, pen, shownScreen(program.vt)));
    addBound(result.tight, lowerBound(before, pen, shownScreen(program.vt), true));
    return burst.quiet;
}

Result startScreen(PtyProgram& program, const char* landmark, const ChunkSeen& show, bool& good,
                   int limitMs = 10000) {
    // Quiet alone does not end it: a newsreader waiting on its server looks
    // just like a program waiting for a key.
    Burst startup;
    long bytes = 0;
    do {
        startup = readUntilQuiet(program, program.startedMs, 40, limitMs, show);
        bytes += startup.bytes;
    } while (startup.quiet && !screenShows(shownScreen(program.vt), landmark) &&
             nowMs() - program.startedMs < limitMs);
    Result first;
    first.name = "start-up frame";
    first.bytes = bytes;
    first.writes = writeCalls(program.pid);
    first.updates = 1;
    Vt blank;
    startVt(blank, kBenchRows, kBenchColumns);
    first.bound = lowerBound(shownScreen(blank), VtPen{}, shownScreen(program.vt));
    first.tight = lowerBound(shownScreen(blank), VtPen{}, shownScreen(program.vt), true);
    first.lastByteMs = startup.lastByteMs;
    if (!screenShows(shownScreen(program.vt), landmark)) {
        std::printf("no first frame (\"%s\"):\n", landmark);
        printScreen(shownScreen(program.vt));
        good = false;
    }
    return first;
}

void printTable(const std::vector<Result>& results) {
    std::printf("%-56s %6s %6s %6s %6s %6s %7s %8s %8s %8s\n", "action", "bytes", "bound", "ratio",
                "tight", "ratio", "writes", "2400 bd", "9600 bd", "local");
    for (const Result& r : results) {
        std::printf("%-56s %6ld %6ld %6.2f %6ld %6.2f %3ld/%-3ld %7.2fs %7.2fs %6.1fms\n", r.name,
                    r.bytes, r.bound.total(), ratioOf(r.bytes, r.bound.total()), r.tight.total(),
                    ratioOf(r.bytes, r.tight.total()), r.writes, r.updates,
                    secondsAt(r.bytes, 2400), secondsAt(r.bytes, 9600), r.lastByteMs);
    }
}

// Town Square's use list: row 1 news.announce.newusers ... row 9 alt*, 10 topics.
const std::vector<Action> kSession = {
    {"Down in the news pane", {kKeyDown}, true, "news.newusers.questions"},
    {"TAB to the departments and back", {kKeyTab, kKeyTab}, true, "Questions from new users"},
    {"(TAB to the departments)", {kKeyTab}, false, ""},
    {"Down in the department pane", {kKeyDown}, true, "Your letters and the town"},
    {"(TAB back, cursor to alt*)",
     {kKeyTab, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown},
     false,
     "ENTIRE LIST OF ALTERNATIVE GROUPS"},
    {"PgDn in the news pane (use list of 10: no page to turn)", {kKeyPageDown}, true, ""},
    {"ENTER into a sub-hierarchy listing (alt*)", {kKeyEnter}, true, "alt.0ssp"},
    {"PgDn in the news pane (alt listing: next page)", {kKeyPageDown}, true, ""},
    {"Left back to the use list", {kKeyLeft}, true, "news.announce.newusers"},
};

struct Session {
    std::vector<Result> results;
    bool trustworthy = true;
    long unknownSequences = 0;
    std::string firstUnknown;
    bool repaintMatches = true;
    int status = 0;
};

// The session on one terminal type; with `ahead`, first one Down and five
// Downs typed ahead.
Session runSession(const std::string& navmenu, const std::string& scratch, const char* term,
                   const ChunkSeen& show, bool trace, Result* oneDown, Result* ahead) {
    Session session;
    PtyProgram program;
    launchOnPty(program, {{navmenu}, scratch, {std::string("TERM=") + term}, -1});
    if (trace) std::printf("== %s start-up\n", term);
    session.results.push_back(startScreen(program, "NEWSGROUPS:", show, session.trustworthy));
    if (trace) std::printf("\n");

    if (ahead != nullptr) {
        // One Down, back Up, then five Downs in one burst, back up again.
        oneDown->name = "one Down";
        press(program, kKeyDown, *oneDown, show);
        Result ignored;
        press(program, kKeyUp, ignored, show);
        ahead->name = "five Downs typed ahead";
        std::string five;
        for (int i = 0; i < 5; ++i) five += kKeyDown;
        press(program, five, *ahead, show);
        for (int i = 0; i < 5; ++i) press(program, kKeyUp, ignored, show);
    }

    for (const Action& action : kSession) {
        Result result;
        result.name = action.name;
        for (std::string_view key : action.keys) {
            if (trace)
                std::printf("== %s: key %s\n", action.name,
                            escaped(key.data(), key.size()).c_str());
            if (!press(program, key, result, show)) {
                std::printf("no quiet after a key of \"%s\"\n", action.name);
                session.trustworthy = false;
            }
            if (trace) std::printf("\n");
        }
        if (action.landmark[0] != '\0' && !screenShows(shownScreen(program.vt), action.landmark)) {
            std::printf("after \"%s\" the screen lacks \"%s\":\n", action.name, action.landmark);
            printScreen(shownScreen(program.vt));
            session.trustworthy = false;
        }
        if (trace) printScreen(shownScreen(program.vt));
        if (action.measured) session.results.push_back(result);
    }

    // The emulator's check on itself: a full repaint (what a resize does) must
    // give the very screen the incremental updates built.
    VtScreen incremental = shownScreen(program.vt);
    kill(program.pid, SIGWINCH);
    readUntilQuiet(program, nowMs());
    const VtScreen& repainted = shownScreen(program.vt);
    long differing = 0;
    for (size_t i = 0; i < repainted.cells.size(); ++i) {
        if (repainted.cells[i] == incremental.cells[i]) continue;
        if (differing++ == 0) {
            const VtCell& a = incremental.cells[i];
            const VtCell& b = repainted.cells[i];
            std::printf(
                "%s: repaint differs first at row %zu column %zu: U+%04X %d/%d%s, then U+%04X "
                "%d/%d%s\n",
                term, i / 80 + 1, i % 80 + 1, static_cast<unsigned>(a.glyph), a.pen.fore,
                a.pen.back, a.pen.reverse ? " reverse" : "", static_cast<unsigned>(b.glyph),
                b.pen.fore, b.pen.back, b.pen.reverse ? " reverse" : "");
        }
    }
    bool cursorSame = !program.vt.cursorShown ||
                      (repainted.row == incremental.row && repainted.column == incremental.column);
    session.repaintMatches = differing == 0 && cursorSame;
    session.unknownSequences = program.vt.unknownSequences;
    session.firstUnknown = program.vt.firstUnknown;

    sendKeys(program, "q");
    session.status = finishProgram(program);
    return session;
}

// A fresh menu: ENTER on alt*, then 360 Downs through the listing (nine on
// each page, then PgDn), each measured against its own bound.
std::vector<Result> walkAltListing(const std::string& navmenu, const std::string& scratch,
                                   bool& good) {
    std::vector<Result> walk;
    PtyProgram program;
    launchOnPty(program, {{navmenu}, scratch, {}, -1});
    ChunkSeen none;
    startScreen(program, "NEWSGROUPS:", none, good);
    Result ignored;
    for (int i = 0; i < 8; ++i) press(program, kKeyDown, ignored, none);
    press(program, kKeyEnter, ignored, none);
    if (!screenShows(shownScreen(program.vt), "alt.0ssp")) {
        std::printf("the walk did not reach the alt listing:\n");
        printScreen(shownScreen(program.vt));
        good = false;
    }
    for (int i = 0; i < 360; ++i) {
        // Nine Downs reach a page's last row; PgDn (not counted) turns the page.
        if (i > 0 && i % 9 == 0) press(program, kKeyPageDown, ignored, none);
        Result down;
        down.name = "Down";
        if (!press(program, kKeyDown, down, none)) good = false;
        walk.push_back(down);
    }
    sendKeys(program, "q");
    finishProgram(program);
    return walk;
}

// A peer's menu of the same topics: its start screen, Down and PgDn.
std::vector<Result> runPeer(const Launch& launch, const char* landmark, bool& good) {
    std::vector<Result> results;
    PtyProgram program;
    launchOnPty(program, launch);
    ChunkSeen none;
    results.push_back(startScreen(program, landmark, none, good, 3000));
    // The keys as the terminal sends them in the keypad mode these programs set.
    for (auto [name, key] :
         {std::pair<const char*, std::string_view>{"Down", "\x1bOB"}, {"PgDn", kKeyPageDown}}) {
        Result result;
        result.name = name;
        press(program, key, result, none, 1500);
        results.push_back(result);
    }
    kill(program.pid, SIGTERM);
    finishProgram(program);
    return results;
}

std::vector<std::string> peerMenu(const char* program) {
    std::vector<std::string> argv = {program,          "--title", "NEWSGROUPS", "--menu",
                                     "Choose a topic", "20",      "76",         "10"};
    const char* topics[][2] = {{"news.announce.newusers", "Read this first"},
                               {"news.newusers.questions", "Questions from new users"},
                               {"news.answers", "Answers to frequently asked questions"},
                               {"news*", "ENTIRE LIST OF NEWS GROUPS"},
                               {"misc*", "ENTIRE LIST OF MISCELLANEOUS GROUPS"},
                               {"misc.forsale/", "Things for sale"},
                               {"misc.jobs/", "Jobs offered and wanted"},
                               {"alt.history/", "History, alternative and otherwise"},
                               {"alt*", "ENTIRE LIST OF ALTERNATIVE GROUPS"},
                               {"misc.test", "Test postings"},
                               {"comp*", "ENTIRE LIST OF COMPUTER GROUPS"},
                               {"sci*", "ENTIRE LIST OF SCIENCE GROUPS"}};
    for (auto& topic : topics) {
        argv.push_back(topic[0]);
        argv.push_back(topic[1]);
    }
    return argv;
}

// slrn's group list (the use list's groups first) from the server on `port`,
// every file of its own in `home`.
Launch slrnGroupList(const std::string& home, const std::string& port) {
    return {{"/usr/bin/slrn", "--nntp", "-h", "127.0.0.1", "-p", port, "-f", home + "/.jnewsrc",
             "-i", home + "/.slrnrc"},
            home,
            {"HOME=" + home},
            -1};
}

}  // namespace

int main(int argc, char** argv) {
    bool trace = argc > 1 && std::string_view(argv[1]) == "--trace";
    if (trace) {
        --argc;
        ++argv;
    }
    std::string slrnHome, slrnPort;
    if (argc > 3 && std::string_view(argv[1]) == "--slrn") {
        slrnHome = argv[2];
        slrnPort = argv[3];
        argc -= 3;
        argv += 3;
    }
    std::string navmenu = argc > 1 ? argv[1] : navmenuPath(NAVMENU_BIN);
    std::string source = argc > 2 ? argv[2] : NAVMENU_SOURCE_DIR;
    ChunkSeen show = [trace](double, const char* bytes, size_t count) {
        if (trace) std::printf("%s", escaped(bytes, count).c_str());
    };
    std::string scratch = makeDemoCopy(source);
    bool trustworthy = true;

    Result oneDown, ahead;
    Session main = runSession(navmenu, scratch, "xterm-256color", show, trace, &oneDown, &ahead);
    std::vector<Result> walk = walkAltListing(navmenu, scratch, trustworthy);
    trustworthy =
        trustworthy && main.trustworthy && main.repaintMatches && main.unknownSequences == 0;

    std::printf(
        "Bytes on the wire: navmenu on an 80x25 pty, TERM=xterm-256color, LANG=C.UTF-8, "
        "demo data (room Town Square)\n");
    std::printf(
        "bound = glyph bytes of changed cells + shortest cursor address per run of them + "
        "shortest SGR per run of differing colours\n");
    std::printf(
        "tight = bound, with a gap of unchanged cells rewritten where that is cheaper than "
        "the cursor address (bench/README.md)\n");
    std::printf(
        "writes = write() calls / updates; 2400 / 9600 baud: bytes x 10 bits / baud; local: key "
        "to last byte on this machine\n\n");
    printTable(main.results);

    // The walk: each Down against its own bound.
    std::vector<long> bytes;
    std::vector<double> ratios;
    long over = 0, walkWrites = 0;
    for (const Result& r : walk) {
        bytes.push_back(r.bytes);
        double ratio = ratioOf(r.bytes, r.bound.total());
        ratios.push_back(ratio);
        if (r.bytes > 1.15 * static_cast<double>(r.bound.total())) ++over;
        walkWrites += r.writes;
    }
    std::sort(bytes.begin(), bytes.end());
    std::sort(ratios.begin(), ratios.end());
    if (!walk.empty()) {
        std::printf(
            "\n360 Downs through the alt listing: bytes min/median/max %ld/%ld/%ld, ratio to the "
            "bound min/median/max %.2f/%.2f/%.2f, %ld over 1.15x the bound, %ld writes\n",
            bytes.front(), bytes[bytes.size() / 2], bytes.back(), ratios.front(),
            ratios[ratios.size() / 2], ratios.back(), over, walkWrites);
    }
    std::printf(
        "Typed ahead: one Down %ld bytes (%ld writes); five Downs at once %ld bytes (%ld "
        "writes), %.2fx one\n",
        oneDown.bytes, oneDown.writes, ahead.bytes, ahead.writes,
        ratioOf(ahead.bytes, oneDown.bytes));
    std::printf(
        "Emulator check: %ld unknown sequences%s%s; full repaint %s the incremental screen.\n",
        main.unknownSequences, main.unknownSequences ? ", first: " : "", main.firstUnknown.c_str(),
        main.repaintMatches ? "matches" : "DOES NOT match");
    std::printf("navmenu ended with status %d.\n",
                WIFEXITED(main.status) ? WEXITSTATUS(main.status) : -WTERMSIG(main.status));

    // The other terminal types: the bound is priced in xterm's sequences.
    for (const char* term : {"tmux-256color", "screen-256color", "linux", "vt100", "xterm"}) {
        Session other = runSession(navmenu, scratch, term, show, false, nullptr, nullptr);
        std::printf(
            "\nTERM=%s (bound in xterm's sequences; %ld sequences the emulator does not "
            "model%s%s; repaint %s)\n",
            term, other.unknownSequences, other.unknownSequences ? ", first: " : "",
            other.firstUnknown.c_str(), other.repaintMatches ? "matches" : "differs");
        printTable(other.results);
        trustworthy = trustworthy && other.trustworthy;
    }

    // The peers, on the same terminal and the same ten topics (and two more, so
    // that PgDn has a page to turn).
    for (const char* peer : {"/usr/bin/dialog", "/usr/bin/whiptail"}) {
        if (access(peer, X_OK) != 0) {
            std::printf("\n%s: not installed (scripts/deps.sh bench installs it)\n", peer);
            continue;
        }
        bool good = true;
        std::vector<Result> results =
            runPeer({peerMenu(peer), scratch, {}, -1}, "news.answers", good);
        std::printf("\n%s --menu, the use list's topics (TERM=xterm-256color)%s\n", peer,
                    good ? "" : " (no first frame seen)");
        printTable(results);
    }
    if (slrnHome.empty()) {
        std::printf("\nslrn: not measured (bench/wire_news.sh gives it a news server)\n");
    } else {
        bool good = true;
        std::vector<Result> results =
            runPeer(slrnGroupList(slrnHome, slrnPort), "news.answers", good);
        std::printf(
            "\nslrn, its group list: the use list's groups and 322 more from a private news "
            "server (TERM=xterm-256color)%s\n",
            good ? "" : " (no first frame seen)");
        printTable(results);
        trustworthy = trustworthy && good;
    }
    removeTree(scratch);

    if (!trustworthy) std::printf("THE FIGURES ABOVE ARE NOT TRUSTWORTHY (see the notes above).\n");
    return trustworthy ? 0 : 1;
}
