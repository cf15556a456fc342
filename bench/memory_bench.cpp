// Memory: the peak resident set (VmHWM) of navmenu over a scripted session of
// 1,000 keys on the demo data, and the heap allocations it makes after its
// first frame over the same session, counted by malloc_count preloaded into
// it. The reference, measured in the same run: minimal_curses, the least an
// ncursesw program holds, at its first frame.
//
// The session walks every screen the demo offers without leaving the menu:
// both panes up and down, TAB, PgDn/PgUp, a department opened and left, the
// sub-hierarchy listing of alt (the largest) opened, paged, a group listing
// opened inside it, and Left back up. ENTER is pressed only on a line that
// opens a listing or a department, never on one that would hand off.
//
//   memory_bench [KEYS [TRACE_FILE]]
//
// With TRACE_FILE, the call stack of every allocation after the first frame
// goes there (see malloc_count.cpp).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ptyrun.h"

namespace {

struct Counts {
    long allocations = -1, frees = -1, bytes = -1;
};

// Asks malloc_count in the program for its counts.
Counts readCounts(PtyProgram& program, int pipeRead) {
    kill(program.pid, SIGURG);
    Counts counts;
    std::string line;
    double deadline = nowMs() + 2000;
    while (nowMs() < deadline) {
        char c;
        ssize_t got = read(pipeRead, &c, 1);
        if (got == 1) {
            if (c == '\n') break;
            line += c;
        } else {
            usleep(500);
        }
    }
    std::sscanf(line.c_str(), "%ld %ld %ld", &counts.allocations, &counts.frees, &counts.bytes);
    return counts;
}

// The news pane's cursor: its page row (1-10, 0 when the pane has none) and
// the name there ("--->" in column 3 of screen rows 2-11).
struct NewsCursor {
    int row = 0;
    std::string name;
};

NewsCursor newsCursor(const VtScreen& screen) {
    for (int r = 1; r <= 10; ++r) {
        std::string text = rowText(screen, r);
        size_t marker = text.find("--->");
        if (marker == std::string::npos || marker > 4) continue;
        NewsCursor cursor{r, {}};
        size_t from = text.find_first_not_of(' ', marker + 4);
        if (from == std::string::npos) return cursor;
        size_t end = text.find(' ', from);
        cursor.name = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        return cursor;
    }
    return {};
}

bool opensListing(const std::string& name) {
    return !name.empty() && (name.back() == '/' || name.back() == '*');
}

bool deptHasCursor(const VtScreen& screen) {
    for (int r = 14; r <= 23; ++r)
        if (rowText(screen, r).find("--->") != std::string::npos) return true;
    return false;
}

// One round of the session, as key names; "E" is ENTER where it is safe, "/"
// moves the news cursor down to the next line that opens a group listing
// (each Down counted as a key), so the round does not hang on where the
// listing puts its directories.
const std::vector<std::string_view> kRound = {
    kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyUp,
    kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyPageDown, kKeyPageUp,
    // The departments: open Town Hall, look, back.
    kKeyTab, kKeyDown, kKeyDown, kKeyUp, kKeyUp, "E", kKeyDown, kKeyDown, kKeyUp, kKeyLeft,
    kKeyPageDown, kKeyTab,
    // misc.forsale/: a group listing from the use list, then back.
    kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, "E", kKeyDown, kKeyDown, kKeyLeft,
    // alt*: the largest sub-hierarchy listing, paged, a group listing inside it.
    kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, "E",
    kKeyPageDown, "/", "E", kKeyDown, kKeyPageDown, kKeyPageUp, kKeyLeft, kKeyPageDown,
    kKeyPageDown, kKeyPageDown, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyPageUp, kKeyLeft, kKeyUp,
    kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp};

struct Session {
    int keys = 0;
    int enters = 0;       // ENTERs pressed
    int skipped = 0;      // ENTERs replaced by Up because the line would hand off
    bool settled = true;  // every key ended quiet
};

// Presses `count` keys of the session, each until quiet.
Session runSession(PtyProgram& program, int count) {
    Session session;
    for (size_t i = 0; session.keys < count; ++i) {
        std::string_view key = kRound[i % kRound.size()];
        if (key == "/") {
            for (NewsCursor at = newsCursor(shownScreen(program.vt));
                 at.row > 0 && at.row < 10 && (at.name.empty() || at.name.back() != '/') &&
                 session.keys < count;
                 at = newsCursor(shownScreen(program.vt))) {
                double sent = sendKeys(program, kKeyDown);
                if (!readUntilQuiet(program, sent, 2).quiet) session.settled = false;
                ++session.keys;
            }
            continue;
        }
        if (key == "E") {
            const VtScreen& screen = shownScreen(program.vt);
            bool inDepartments = deptHasCursor(screen);
            bool opens = inDepartments ? rowText(screen, 13).find("Dpt.") == std::string::npos
                                       : opensListing(newsCursor(screen).name);
            if (opens) {
                key = kKeyEnter;
                ++session.enters;
            } else {
                key = kKeyUp;
                ++session.skipped;
            }
        }
        double sent = sendKeys(program, key);
        if (!readUntilQuiet(program, sent, 2).quiet) session.settled = false;
        ++session.keys;
    }
    return session;
}

}  // namespace

int main(int argc, char** argv) {
    int keys = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);

    // Peak resident set, without the counter.
    PtyProgram menu;
    launchOnPty(menu, {{navmenuPath(NAVMENU_BIN)}, scratch, {}, -1});
    readUntilQuiet(menu, menu.startedMs);
    long menuFirstFrameKiB = peakResidentKiB(menu.pid);
    Session plain = runSession(menu, keys);
    long menuPeakKiB = peakResidentKiB(menu.pid);
    sendKeys(menu, "q");
    int menuStatus = finishProgram(menu);

    PtyProgram reference;
    launchOnPty(reference, {{MINIMAL_CURSES_BIN}, scratch, {}, -1});
    readUntilQuiet(reference, reference.startedMs);
    long referencePeakKiB = peakResidentKiB(reference.pid);
    sendKeys(reference, "q");
    finishProgram(reference);

    // Heap allocations: the same session with malloc_count preloaded.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 2;
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    std::string preload = std::string("LD_PRELOAD=") + MALLOC_COUNT_LIB;
    std::vector<std::string> countedEnv = {preload};
    if (argc > 2) countedEnv.push_back(std::string("MALLOC_COUNT_TRACE=") + argv[2]);
    PtyProgram counted;
    launchOnPty(counted, {{navmenuPath(NAVMENU_BIN)}, scratch, countedEnv, pipeFds[1]});
    readUntilQuiet(counted, counted.startedMs);
    Counts atFirstFrame = readCounts(counted, pipeFds[0]);
    Session countedSession = runSession(counted, keys);
    Counts atEnd = readCounts(counted, pipeFds[0]);
    sendKeys(counted, "q");
    finishProgram(counted);

    PtyProgram countedReference;
    launchOnPty(countedReference, {{MINIMAL_CURSES_BIN}, scratch, {preload}, pipeFds[1]});
    readUntilQuiet(countedReference, countedReference.startedMs);
    Counts referenceCounts = readCounts(countedReference, pipeFds[0]);
    sendKeys(countedReference, "q");
    finishProgram(countedReference);
    close(pipeFds[0]);
    close(pipeFds[1]);
    removeTree(scratch);

    long after = atEnd.allocations - atFirstFrame.allocations;
    std::printf(
        "Memory: navmenu on an 80x25 pty, demo data, a session of %d keys (%d ENTERs "
        "that open a listing or department, %d left out)\n\n",
        plain.keys, plain.enters, plain.skipped);
    std::printf("%-52s %12s\n", "peak resident set (VmHWM)", "KiB");
    std::printf("%-52s %12ld\n", "navmenu at its first frame", menuFirstFrameKiB);
    std::printf("%-52s %12ld\n", "navmenu after the session", menuPeakKiB);
    std::printf("%-52s %12ld\n", "minimal_curses at its first frame (reference)", referencePeakKiB);
    std::printf("Goal: peak <= 8 MiB (8192 KiB): %s (%.2f MiB).\n\n",
                menuPeakKiB > 0 && menuPeakKiB <= 8192 ? "met" : "NOT met", menuPeakKiB / 1024.0);
    std::printf("%-52s %12s %10s\n", "heap allocations (malloc_count)", "allocations", "bytes");
    std::printf("%-52s %12ld %10ld\n", "navmenu up to its first frame", atFirstFrame.allocations,
                atFirstFrame.bytes);
    std::printf("%-52s %12ld %10ld\n", "navmenu after its first frame, over the session", after,
                atEnd.bytes - atFirstFrame.bytes);
    std::printf("%-52s %12ld %10ld\n", "minimal_curses up to its first frame (reference)",
                referenceCounts.allocations, referenceCounts.bytes);
    std::printf("Goal: zero allocations after start-up: %s.\n", after == 0 ? "met" : "NOT met");
    bool trustworthy = plain.settled && countedSession.settled && atFirstFrame.allocations > 0 &&
                       atEnd.allocations >= 0 && WIFEXITED(menuStatus) &&
                       WEXITSTATUS(menuStatus) == 0;
    if (!trustworthy)
        std::printf(
            "THE FIGURES ABOVE ARE NOT TRUSTWORTHY (a key did not settle, the counter "
            "gave nothing, or navmenu did not end normally).\n");
    return trustworthy ? 0 : 1;
}
