// Bytes on the wire: runs the built navmenu on an 80x25 pseudo-terminal
// (xterm-256color, UTF-8) on a copy of the demo data, presses the keys of a
// short session and counts what it sends for each action, beside the least
// any program could send for the same change of screen (wirecost.h).
//
//   wire_bench [--trace] [NAVMENU [SOURCE_DIR]]
//
// --trace prints each key's bytes (escaped) and the screen after each action.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ptyrun.h"
#include "wirecost.h"

namespace {

struct Action {
    const char* name;
    std::vector<std::string_view> keys;  // pressed one at a time, each until quiet
    bool measured;                       // false: only gets the menu where the next one starts
    bool cursorMove;                     // the cursor moves one line in a pane
    const char* landmark;                // text the screen must show afterwards ("" none)
};

struct Result {
    const char* name = "";
    long bytes = 0;
    WireBound bound;
    WireBound tight;          // the same with gaps bridged (lowerBound)
    bool cursorMove = false;  // a cursor move: the 100-byte goal applies
    double lastByteMs = 0;    // from the key to the last byte, the slowest key of the action
};

constexpr double kBitsPerByte = 10;  // 8N1: start bit, 8 data bits, stop bit

double secondsAt(long bytes, int baud) { return static_cast<double>(bytes) * kBitsPerByte / baud; }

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

}  // namespace

int main(int argc, char** argv) {
    bool trace = argc > 1 && std::string_view(argv[1]) == "--trace";
    if (trace) {
        --argc;
        ++argv;
    }
    std::string navmenu = argc > 1 ? argv[1] : navmenuPath(NAVMENU_BIN);
    std::string source = argc > 2 ? argv[2] : NAVMENU_SOURCE_DIR;
    ChunkSeen show = [trace](double, const char* bytes, size_t count) {
        if (trace) std::printf("%s", escaped(bytes, count).c_str());
    };
    std::string scratch = makeDemoCopy(source);

    // Town Square's use list: row 1 news.announce.newusers ... row 9 alt*, 10 topics.
    const std::vector<Action> session = {
        {"Down in the news pane", {kKeyDown}, true, true, "news.newusers.questions"},
        {"TAB to the departments and back",
         {kKeyTab, kKeyTab},
         true,
         false,
         "Questions from new users"},
        {"(TAB to the departments)", {kKeyTab}, false, false, ""},
        {"Down in the department pane", {kKeyDown}, true, true, "Your letters and the town"},
        {"(TAB back, cursor to alt*)",
         {kKeyTab, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown},
         false,
         false,
         "ENTIRE LIST OF ALTERNATIVE GROUPS"},
        {"PgDn in the news pane (use list of 10: no page to turn)",
         {kKeyPageDown},
         true,
         false,
         ""},
        {"ENTER into a sub-hierarchy listing (alt*)", {kKeyEnter}, true, false, "alt.0ssp"},
        {"PgDn in the news pane (alt listing: next page)", {kKeyPageDown}, true, false, ""},
        {"Left back to the use list", {kKeyLeft}, true, false, "news.announce.newusers"},
    };

    PtyProgram program;
    launchOnPty(program, {{navmenu}, scratch, {}, -1});
    std::vector<Result> results;
    bool trustworthy = true;

    if (trace) std::printf("== start-up\n");
    Burst startup = readUntilQuiet(program, program.startedMs, 40, 10000, show);
    if (trace) std::printf("\n");
    Result first;
    first.name = "start-up frame";
    first.bytes = startup.bytes;
    Vt blank;
    startVt(blank, kBenchRows, kBenchColumns);
    first.bound = lowerBound(shownScreen(blank), VtPen{}, shownScreen(program.vt));
    first.tight = lowerBound(shownScreen(blank), VtPen{}, shownScreen(program.vt), true);
    first.lastByteMs = startup.lastByteMs;
    results.push_back(first);
    if (!startup.quiet || !screenShows(shownScreen(program.vt), "NEWSGROUPS:")) {
        std::printf("navmenu did not show its first frame:\n");
        printScreen(shownScreen(program.vt));
        trustworthy = false;
    }

    for (const Action& action : session) {
        Result result;
        result.name = action.name;
        result.cursorMove = action.cursorMove;
        for (std::string_view key : action.keys) {
            VtScreen before = shownScreen(program.vt);
            VtPen pen = program.vt.pen;
            if (trace)
                std::printf("== %s: key %s\n", action.name,
                            escaped(key.data(), key.size()).c_str());
            double sent = sendKeys(program, key);
            Burst burst = readUntilQuiet(program, sent, 40, 10000, show);
            if (trace) std::printf("\n");
            if (!burst.quiet) {
                std::printf("no quiet after a key of \"%s\"\n", action.name);
                trustworthy = false;
            }
            result.bytes += burst.bytes;
            result.lastByteMs = std::max(result.lastByteMs, burst.lastByteMs);
            addBound(result.bound, lowerBound(before, pen, shownScreen(program.vt)));
            addBound(result.tight, lowerBound(before, pen, shownScreen(program.vt), true));
        }
        if (action.landmark[0] != '\0' && !screenShows(shownScreen(program.vt), action.landmark)) {
            std::printf("after \"%s\" the screen lacks \"%s\":\n", action.name, action.landmark);
            printScreen(shownScreen(program.vt));
            trustworthy = false;
        }
        if (trace) printScreen(shownScreen(program.vt));
        if (action.measured) results.push_back(result);
    }

    // The emulator's check on itself: a full repaint (what a resize does) must
    // give the very screen the incremental updates built.
    VtScreen incremental = shownScreen(program.vt);
    kill(program.pid, SIGWINCH);
    readUntilQuiet(program, nowMs());
    const VtScreen& repainted = shownScreen(program.vt);
    long differing = 0;
    for (size_t i = 0; i < repainted.cells.size(); ++i)
        if (!(repainted.cells[i] == incremental.cells[i])) ++differing;
    // A hidden cursor stands wherever the last update left it.
    bool cursorSame = !program.vt.cursorShown ||
                      (repainted.row == incremental.row && repainted.column == incremental.column);

    sendKeys(program, "q");
    int status = finishProgram(program);
    removeTree(scratch);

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
        "2400 / 9600 baud: bytes x 10 bits / baud; local: key to last byte on this "
        "machine\n\n");
    std::printf("%-56s %6s %6s %6s %6s %6s %8s %8s %8s  %s\n", "action", "bytes", "bound", "ratio",
                "tight", "ratio", "2400 bd", "9600 bd", "local", "cells/runs/colours");
    auto ratioOf = [](long bytes, long bound) {
        return bound > 0 ? static_cast<double>(bytes) / static_cast<double>(bound) : 0.0;
    };
    bool ratiosMet = true;
    for (const Result& r : results) {
        double ratio = ratioOf(r.bytes, r.bound.total());
        if (ratio > 1.3 || (r.bound.total() == 0 && r.bytes > 0)) ratiosMet = false;
        std::printf("%-56s %6ld %6ld %6.2f %6ld %6.2f %7.2fs %7.2fs %6.1fms  %ld/%ld/%ld\n", r.name,
                    r.bytes, r.bound.total(), ratio, r.tight.total(),
                    ratioOf(r.bytes, r.tight.total()), secondsAt(r.bytes, 2400),
                    secondsAt(r.bytes, 9600), r.lastByteMs, r.bound.changedCells, r.bound.runs,
                    r.bound.colourChanges);
    }
    std::printf("\nGoal: every ratio (bytes / bound) <= 1.30: %s.\n",
                ratiosMet ? "met" : "NOT met");
    for (const Result& r : results) {
        if (!r.cursorMove) continue;
        std::printf("Goal: a cursor move under 100 bytes: %s: %ld bytes, %s.\n", r.name, r.bytes,
                    r.bytes < 100 ? "met" : "NOT met");
    }
    std::printf(
        "Emulator check: %ld unknown sequences%s%s; full repaint %s the incremental "
        "screen (%ld cells differ, cursor %s).\n",
        program.vt.unknownSequences, program.vt.unknownSequences ? ", first: " : "",
        program.vt.firstUnknown.c_str(),
        differing == 0 && cursorSame ? "matches" : "DOES NOT match", differing,
        cursorSame ? "same" : "differs");
    if (differing != 0 || program.vt.unknownSequences != 0) trustworthy = false;
    std::printf("navmenu ended with status %d.\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    if (!trustworthy) std::printf("THE FIGURES ABOVE ARE NOT TRUSTWORTHY (see the notes above).\n");
    return trustworthy ? 0 : 1;
}
