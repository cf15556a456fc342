// The launcher's own cost around a command: from the ENTER that chooses it
// to the command running on the host, and from the key that answers ravlo's
// line after it ("... ended. Press a key.") back to the menu's complete
// frame, for ravlo on the demo data on an 80x25 pseudo-terminal.
// The command is typed at the manual prompt: `echo RAN$((1+1))`, whose
// output RAN2 (not the typed text) shows that it ran, and which ends as soon
// as it has written. The reference is the same command started straight
// from a fork on a pseudo-terminal (by /bin/sh, or by ssh over the same
// shared connection): what the host costs without ravlo and navmenu.
//
//   launcher_bench [ROUNDS]                              the local shell
//   launcher_bench --ssh [user@]host [ssh options]       over one ssh connection
//                                                        (bench/launcher_ssh.sh starts a private
//                                                        sshd)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ptyrun.h"

namespace {

constexpr std::string_view kCommand = "echo RAN$((1+1))";
constexpr std::string_view kRan = "RAN2";

struct Chunk {
    double ms;
    std::string bytes;
};

struct Round {
    double startMs = -1;  // ENTER to the chunk that holds RAN2
    double backMs = -1;   // the key after the command's end to the menu's complete frame
};

// The chunk after which the replayed screen first equals the settled one.
double settledAt(const std::vector<Chunk>& chunks, size_t from, const VtScreen& settled) {
    Vt replay;
    startVt(replay, kBenchRows, kBenchColumns);
    for (size_t i = 0; i < chunks.size(); ++i) {
        feedVt(replay, chunks[i].bytes.data(), chunks[i].bytes.size());
        const VtScreen& now = shownScreen(replay);
        if (i >= from && now.cells == settled.cells && now.row == settled.row &&
            now.column == settled.column)
            return chunks[i].ms;
    }
    return -1;
}

bool menuShown(const PtyProgram& program) {
    return rowText(shownScreen(program.vt), 0).find("NEWSGROUPS:") != std::string::npos;
}

Round timeOneCommand(PtyProgram& program) {
    sendKeys(program, "l");
    readUntilQuiet(program, nowMs());
    sendKeys(program, kCommand);
    readUntilQuiet(program, nowMs());
    std::vector<Chunk> chunks;
    double enter = sendKeys(program, kKeyEnter);
    // Quiet spells come while the host works: read on until ravlo says the
    // command ended.
    auto keep = [&chunks](double ms, const char* bytes, size_t count) {
        chunks.push_back({ms, std::string(bytes, count)});
    };
    Round round;
    for (;;) {
        Burst burst = readUntilQuiet(program, enter, 60, 20000, keep);
        if (!burst.quiet) return round;
        if (screenHas(program, kCommandEnded)) break;
    }
    std::string seen;
    size_t ranChunk = chunks.size();
    for (size_t i = 0; i < chunks.size() && ranChunk == chunks.size(); ++i) {
        seen += chunks[i].bytes;
        if (seen.find(kRan) != std::string::npos) ranChunk = i;
    }
    if (ranChunk == chunks.size()) return round;
    round.startMs = chunks[ranChunk].ms;
    // The time the user takes to read is theirs: the menu's way back counts
    // from the key.
    chunks.clear();
    double key = sendKeys(program, kKeyEnter);
    for (;;) {
        Burst burst = readUntilQuiet(program, key, 60, 20000, keep);
        if (!burst.quiet) return round;
        if (menuShown(program) && !chunks.empty()) break;
    }
    round.backMs = settledAt(chunks, 0, shownScreen(program.vt));
    return round;
}

// Reads until the menu's frame is up (ssh may take a while to connect).
bool waitForMenu(PtyProgram& program) {
    for (double until = nowMs() + 20000; nowMs() < until;) {
        readUntilQuiet(program, nowMs(), 60, 20000);
        if (menuShown(program)) return true;
        if (program.ended) return false;
    }
    return false;
}

// Fork to RAN2 for the command run straight by `argv`.
double timeReference(const std::vector<std::string>& argv, const std::string& dir) {
    PtyProgram program;
    launchOnPty(program, {argv, dir, {}, -1});
    double ran = -1;
    std::string seen;
    auto look = [&](double ms, const char* bytes, size_t count) {
        seen.append(bytes, count);
        if (ran < 0 && seen.find(kRan) != std::string::npos) ran = ms;
    };
    // ssh waits quietly for the host: read on until RAN2 came or it ended.
    for (double until = nowMs() + 20000; ran < 0 && !program.ended && nowMs() < until;)
        readUntilQuiet(program, program.startedMs, 60, 20000, look);
    finishProgram(program);
    return ran;
}

// ravlo's control socket, in its private directory under `runtime`.
std::string controlSocket(const std::string& runtime) {
    for (const auto& entry : std::filesystem::directory_iterator(runtime))
        if (entry.path().filename().string().starts_with("ravlo-ssh."))
            return (entry.path() / "master").string();
    return {};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void row(const char* name, const std::vector<double>& values) {
    std::printf("%-40s %8.2fms %8.2fms %8.2fms\n", name, median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
}

}  // namespace

int main(int argc, char** argv) {
    bool ssh = argc > 2 && std::strcmp(argv[1], "--ssh") == 0;
    int rounds = !ssh && argc > 1 ? std::atoi(argv[1]) : 20;
    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);
    Launch ravlo{{RAVLO_BIN}, scratch, {"SHELL=/bin/sh", "XDG_RUNTIME_DIR=" + scratch}, -1};
    if (ssh) {
        ravlo.argv.push_back("--ssh");
        for (int i = 2; i < argc; ++i) ravlo.argv.push_back(argv[i]);
    } else {
        ravlo.argv.push_back("--local");
    }

    PtyProgram program;
    launchOnPty(program, ravlo);
    bool failed = !waitForMenu(program);
    timeOneCommand(program);  // not counted: files and programs come into the cache
    std::vector<std::string> reference = {"/bin/sh", "-c", std::string(kCommand)};
    if (ssh)
        reference = {"/usr/bin/ssh",
                     "-S",
                     controlSocket(scratch),
                     "-o",
                     "ControlMaster=no",
                     "-o",
                     "LogLevel=ERROR",
                     "-t",
                     "--",
                     argv[2],
                     std::string(kCommand)};
    std::vector<double> start, back, straight;
    for (int i = 0; i < rounds && !failed; ++i) {
        Round round = timeOneCommand(program);
        double alone = timeReference(reference, scratch);
        failed = round.startMs < 0 || round.backMs < 0 || alone < 0;
        start.push_back(round.startMs);
        back.push_back(round.backMs);
        straight.push_back(alone);
    }
    sendKeys(program, "q");
    finishProgram(program);
    removeTree(scratch);
    if (failed || start.empty()) {
        std::printf("Launcher (%s): SOME ROUNDS DID NOT SETTLE: no figures.\n",
                    ssh ? "ssh" : "local");
        return 1;
    }
    std::printf("Launcher, %s: a command chosen on the menu (ENTER), %d rounds on an 80x25 pty\n\n",
                ssh ? "over one shared ssh connection" : "the local shell", rounds);
    std::printf("%-40s %10s %10s %10s\n", "interval", "median", "min", "max");
    row("choice to the command running", start);
    row("the key after it to the menu's frame", back);
    row(ssh ? "reference: ssh over it, fork to running" : "reference: sh -c, fork to running",
        straight);
    return 0;
}
