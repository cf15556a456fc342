// Start-up: the time from the fork that execs the program to its first
// complete frame on an 80x25 pseudo-terminal, for navmenu on the demo data
// and, in the same run and turn about, for minimal_curses (an ncursesw
// program that initialises, draws one screen and waits for a key). A frame
// is complete at the output chunk after which the emulated screen equals the
// screen the program settles on; the program has then drawn it all.
//
//   startup_bench [ROUNDS]     ($NAVMENU: measure another navmenu)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ptyrun.h"

namespace {

struct Chunk {
    double ms;
    std::string bytes;
};

struct Timing {
    double frameMs = -1;      // fork to the chunk that completes the first frame
    double firstByteMs = -1;  // fork to the first byte
    long bytes = 0;           // bytes of the whole start-up
};

Timing timeStartUp(const Launch& launch, std::string_view quitKey) {
    PtyProgram program;
    std::vector<Chunk> chunks;
    launchOnPty(program, launch);
    Burst burst = readUntilQuiet(program, program.startedMs, 40, 10000,
                                 [&chunks](double ms, const char* bytes, size_t count) {
                                     chunks.push_back({ms, std::string(bytes, count)});
                                 });
    Timing timing;
    timing.bytes = burst.bytes;
    timing.firstByteMs = burst.firstByteMs;
    const VtScreen& settled = shownScreen(program.vt);
    Vt replay;
    startVt(replay, kBenchRows, kBenchColumns);
    for (const Chunk& chunk : chunks) {
        feedVt(replay, chunk.bytes.data(), chunk.bytes.size());
        const VtScreen& now = shownScreen(replay);
        if (now.cells == settled.cells && now.row == settled.row && now.column == settled.column) {
            timing.frameMs = chunk.ms;
            break;
        }
    }
    if (!burst.quiet) timing.frameMs = -1;
    sendKeys(program, quitKey);
    finishProgram(program);
    return timing;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);
    Launch navmenu{{navmenuPath(NAVMENU_BIN)}, scratch, {}, -1};
    Launch reference{{MINIMAL_CURSES_BIN}, scratch, {}, -1};

    // One of each first, not counted: the files and libraries come into the cache.
    timeStartUp(navmenu, "q");
    timeStartUp(reference, "q");
    std::vector<double> menuFrame, referenceFrame, menuFirst, referenceFirst;
    long menuBytes = 0, referenceBytes = 0;
    bool failed = false;
    for (int i = 0; i < rounds; ++i) {
        // Turn about, so that a slow spell of the machine hits both alike.
        bool menuFirstInRound = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            bool menu = (k == 0) == menuFirstInRound;
            Timing t = menu ? timeStartUp(navmenu, "q") : timeStartUp(reference, "q");
            if (t.frameMs < 0) failed = true;
            (menu ? menuFrame : referenceFrame).push_back(t.frameMs);
            (menu ? menuFirst : referenceFirst).push_back(t.firstByteMs);
            (menu ? menuBytes : referenceBytes) = t.bytes;
        }
    }
    removeTree(scratch);

    double menuMedian = median(menuFrame), referenceMedian = median(referenceFrame);
    std::printf(
        "Start-up: fork+exec to the first complete frame on an 80x25 pty "
        "(xterm-256color, UTF-8), %d runs each, turn about\n\n",
        rounds);
    std::printf("%-40s %9s %9s %9s %9s %7s\n", "program", "median", "min", "max", "1st byte",
                "bytes");
    auto row = [](const char* name, const std::vector<double>& frame,
                  const std::vector<double>& first, long bytes) {
        std::printf("%-40s %7.2fms %7.2fms %7.2fms %7.2fms %7ld\n", name, median(frame),
                    *std::min_element(frame.begin(), frame.end()),
                    *std::max_element(frame.begin(), frame.end()), median(first), bytes);
    };
    row("navmenu (demo data)", menuFrame, menuFirst, menuBytes);
    row("minimal_curses (reference)", referenceFrame, referenceFirst, referenceBytes);
    double ratio = menuMedian / referenceMedian;
    std::printf("\nratio of medians navmenu / reference: %.2f. Goal <= 1.30: %s.\n", ratio,
                ratio <= 1.3 ? "met" : "NOT met");
    if (failed) std::printf("SOME RUNS DID NOT SETTLE: the figures are not trustworthy.\n");
    return failed ? 1 : 0;
}
