// Loader throughput: the five directory loaders on (a) the demo data, built
// from the real newsgroups list, and (b) a generated listing of 1,000,000
// group lines in one section, each beside `grep -c -F` of the loader's own
// search text in the same file, timed in the same run (grep as a process,
// its start included, as a user would run it). The table at the end gives
// every loader's time as a ratio to grep's.
//
// (a) room " Library Hall", the last of sample.txt, so that the room loaders
//     read nearly all of it; department "Reference Desk", first listed in that
//     room; alt, the largest section (PART1), for both listing loaders, with
//     the filter alt.binaries for the group listing.
// (b) GEN1 holds "begincomp", 1,000,000 lines comp.subNNNN.groupNNNN with a
//     description (1,000 sub-hierarchies of 1,000 groups) and "end."; the
//     sub-hierarchy listing is comp, the group listing comp.sub0500. For the
//     three loaders of sample.txt, sample.txt holds the same million lines
//     followed by one room, so they read through all of them to find it.
//
//   loaders_bench [google benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core.h"
#include "directory/rooms.h"
#include "directory/topics.h"
#include "ptyrun.h"

extern char** environ;

namespace {

struct DataSet {
    std::string name;       // "demo" or "1M"
    std::string directory;  // the loaders run here
    std::string room, department, prefix, filter;
    std::string listing;  // the listing file of `prefix`
};

DataSet demoSet, millionSet;

// Lines and bytes a loader reads: up to and including the line at which it stops.
struct Extent {
    long lines = 0, bytes = 0;
};

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);  // the CR stays on: +1 byte, as on disk
    return lines;
}

// Reads lines until each test in turn has held; the extent up to the last.
template <typename... Tests>
Extent extentUntil(const std::vector<std::string>& lines, Tests... tests) {
    Extent extent;
    size_t i = 0;
    auto walk = [&](auto test) {
        while (i < lines.size()) {
            const std::string& l = lines[i++];
            ++extent.lines;
            extent.bytes += static_cast<long>(l.size()) + 1;
            std::string_view text(l);
            if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
            if (test(text)) return;
        }
    };
    (walk(tests), ...);
    return extent;
}

auto contains(std::string text) {
    return [text](std::string_view l) { return l.find(text) != std::string_view::npos; };
}
auto equals(std::string text) {
    return [text](std::string_view l) { return l == text; };
}

void writeCrlf(std::ofstream& out, std::string_view line) { out << line << "\r\n"; }

void generateMillion(const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::string groups;
    groups.reserve(60'000'000);
    char line[128];
    for (int sub = 0; sub < 1000; ++sub) {
        for (int group = 0; group < 1000; ++group) {
            int n = std::snprintf(line, sizeof line,
                                  "comp.sub%04d.group%04d Discussion of topic %d of area %d.\r\n",
                                  sub, group, group, sub);
            groups.append(line, static_cast<size_t>(n));
        }
    }
    {
        std::ofstream out(dir + "/GEN1", std::ios::binary);
        writeCrlf(out, "begincomp");
        out << groups;
        writeCrlf(out, "end.");
    }
    {
        std::ofstream out(dir + "/sample.txt", std::ios::binary);
        out << groups;
        for (const char* l :
             {" Far Room", "  -Far Desk", "                        telnet far.example.org",
              "                         A host far down the file", "    offers: The far desk",
              "+++", "beginuse", "comp* ENTIRE LIST OF COMPUTER GROUPS", "end."})
            writeCrlf(out, l);
    }
    std::ofstream(dir + "/CURROOM.$$$", std::ios::binary) << " Far Room\r\n";
}

void enter(const DataSet& set) { std::filesystem::current_path(set.directory); }

void prepareMenu(const DataSet& set) {
    resetMenuState();
    menu.roomName = set.room;
    menu.deptName = set.department;
    menu.prefix = set.prefix;
    menu.command = set.filter;
}

void report(benchmark::State& state, const Extent& extent) {
    state.SetBytesProcessed(state.iterations() * extent.bytes);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(extent.lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = static_cast<double>(extent.lines);
}

std::string path(const DataSet& set, const char* file) { return set.directory + "/" + file; }

// The loader cases. Each reloads from disk every iteration, as the menu does.
void loadRoomCase(benchmark::State& state, const DataSet* set) {
    enter(*set);
    prepareMenu(*set);
    for (auto _ : state) {
        loadRoom();
        benchmark::DoNotOptimize(menu.entryCount);
    }
    if (menu.entryCount == 0) state.SkipWithError("no departments loaded");
    state.counters["found"] = menu.entryCount;
    report(state,
           extentUntil(readLines(path(*set, "sample.txt")), contains(set->room), contains("+++")));
}

void loadDepartmentCase(benchmark::State& state, const DataSet* set) {
    enter(*set);
    prepareMenu(*set);
    for (auto _ : state) {
        loadDepartment();
        benchmark::DoNotOptimize(menu.entryCount);
    }
    if (menu.entryCount == 0) state.SkipWithError("no entries loaded");
    state.counters["found"] = menu.entryCount;
    report(state, extentUntil(readLines(path(*set, "sample.txt")), contains("-" + set->department),
                              contains("offers:")));
}

void loadUseListCase(benchmark::State& state, const DataSet* set) {
    enter(*set);
    prepareMenu(*set);
    for (auto _ : state) {
        loadUseList();
        benchmark::DoNotOptimize(menu.topicCount);
    }
    if (menu.topicCount <= 1) state.SkipWithError("no topics loaded");
    state.counters["found"] = menu.topicCount - 1;
    report(state, extentUntil(readLines(path(*set, "sample.txt")), contains(set->room),
                              contains("beginuse"), contains("end.")));
}

void loadSubHierarchyCase(benchmark::State& state, const DataSet* set) {
    enter(*set);
    prepareMenu(*set);
    for (auto _ : state) {
        loadSubHierarchy();
        benchmark::DoNotOptimize(menu.topicCount);
    }
    if (menu.topicCount <= 1) state.SkipWithError("no topics loaded");
    state.counters["found"] = menu.topicCount - 1;
    report(state, extentUntil(readLines(path(*set, set->listing.c_str())),
                              equals("begin" + set->prefix), equals("end.")));
}

void loadGroupListingCase(benchmark::State& state, const DataSet* set) {
    enter(*set);
    prepareMenu(*set);
    for (auto _ : state) {
        loadGroupListing();
        benchmark::DoNotOptimize(menu.topicCount);
    }
    if (menu.topicCount <= 1) state.SkipWithError("no topics loaded");
    state.counters["found"] = menu.topicCount - 1;
    report(state, extentUntil(readLines(path(*set, set->listing.c_str())),
                              equals("begin" + set->prefix), equals("end.")));
}

// grep -c -F TEXT FILE, its output read from a pipe; the whole process timed.
// Not /dev/null: GNU grep stops at the first match when its output goes there.
void grepCase(benchmark::State& state, const DataSet* set, std::string file, std::string text) {
    std::string full = path(*set, file.c_str());
    std::vector<std::string> args = {"grep", "-c", "-F", "--", text, full};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string count;
    for (auto _ : state) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t pid;
        int spawned = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            state.SkipWithError("grep would not start");
            break;
        }
        count.clear();
        char buffer[64];
        for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
            count.append(buffer, static_cast<size_t>(got));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
            state.SkipWithError("grep failed");
            break;
        }
    }
    std::vector<std::string> lines = readLines(full);
    long bytes = 0;
    for (const std::string& l : lines) bytes += static_cast<long>(l.size()) + 1;
    report(state, {static_cast<long>(lines.size()), bytes});
    state.counters["found"] = std::atof(count.c_str());
}

// Remembers every case's real time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    bool failed = false;  // a case could not measure
    bool ReportContext(const Context& context) override {
        Context narrower = context;
        narrower.name_field_width = 34;  // the case names, without the repetition suffixes
        return ConsoleReporter::ReportContext(narrower);
    }

    // Shows the median of each case only, under the case's own name.
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
                shown.push_back(run);
            }
            if (run.error_occurred || run.run_type != Run::RT_Aggregate ||
                run.aggregate_name != "median")
                continue;
            seconds[run.run_name.function_name] = run.GetAdjustedRealTime() * 1e-6;
            shown.push_back(run);
            shown.back().run_name.min_time.clear();
            shown.back().run_name.repetitions.clear();
            shown.back().run_name.time_type.clear();
        }
        ConsoleReporter::ReportRuns(shown);
    }
};

// Each case runs kRepetitions times, each at least kMinSeconds; the ratios
// compare medians, so a slow spell of the machine weighs little.
constexpr int kRepetitions = 5;
constexpr double kMinSeconds = 0.1;

struct Pairing {
    const char* loader;
    const char* file;  // which file the loader reads
    std::string text;  // what grep looks for there
};

}  // namespace

int main(int argc, char** argv) {
    std::string scratch = makeDemoCopy(NAVMENU_SOURCE_DIR);
    demoSet = {"demo", scratch, " Library Hall", "Reference Desk", "alt", "alt.binaries", "PART1"};
    millionSet = {"1M",   scratch + "/million", " Far Room", "Far Desk",
                  "comp", "comp.sub0500",       "GEN1"};
    generateMillion(millionSet.directory);
    // loadRoom takes the room from CURROOM.$$$: the last room, as for the other two.
    std::ofstream(scratch + "/CURROOM.$$$", std::ios::binary) << demoSet.room << "\r\n";

    std::vector<std::pair<std::string, std::string>> pairs;  // loader case, grep case
    for (const DataSet* set : {&demoSet, &millionSet}) {
        const std::vector<Pairing> pairings = {
            {"loadRoom", "sample.txt", set->room},
            {"loadDepartment", "sample.txt", "-" + set->department},
            {"loadUseList", "sample.txt", set->room},
            {"loadSubHierarchy", set->listing.c_str(), "end."},
            {"loadGroupListing", set->listing.c_str(), set->filter},
        };
        for (const Pairing& p : pairings) {
            std::string loaderName = std::string(p.loader) + "/" + set->name;
            std::string grepName = "grep_" + std::string(p.loader) + "/" + set->name;
            std::string loader = p.loader;
            benchmark::internal::Benchmark* b = nullptr;
            if (loader == "loadRoom")
                b = benchmark::RegisterBenchmark(loaderName.c_str(), loadRoomCase, set);
            if (loader == "loadDepartment")
                b = benchmark::RegisterBenchmark(loaderName.c_str(), loadDepartmentCase, set);
            if (loader == "loadUseList")
                b = benchmark::RegisterBenchmark(loaderName.c_str(), loadUseListCase, set);
            if (loader == "loadSubHierarchy")
                b = benchmark::RegisterBenchmark(loaderName.c_str(), loadSubHierarchyCase, set);
            if (loader == "loadGroupListing")
                b = benchmark::RegisterBenchmark(loaderName.c_str(), loadGroupListingCase, set);
            benchmark::internal::Benchmark* g = benchmark::RegisterBenchmark(
                grepName.c_str(), grepCase, set, std::string(p.file), p.text);
            for (benchmark::internal::Benchmark* each : {b, g})
                each->UseRealTime()
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(kMinSeconds)
                    ->Repetitions(kRepetitions)
                    ->ReportAggregatesOnly(true);
            pairs.emplace_back(loaderName, grepName);
        }
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::current_path("/");
    removeTree(scratch);

    std::printf(
        "\nLoader time as a ratio to grep -c -F on the same file (median real time per run "
        "of %d repetitions; goal <= 1.50 each)\n",
        kRepetitions);
    std::printf("%-28s %12s %12s %7s\n", "loader/data", "loader", "grep", "ratio");
    bool met = true;
    for (const auto& [loader, grep] : pairs) {
        auto l = reporter.seconds.find(loader), g = reporter.seconds.find(grep);
        if (l == reporter.seconds.end() || g == reporter.seconds.end()) continue;
        double ratio = l->second / g->second;
        if (ratio > 1.5) met = false;
        std::printf("%-28s %10.1fus %10.1fus %7.2f\n", loader.c_str(), l->second * 1e6,
                    g->second * 1e6, ratio);
    }
    std::printf("Goal: every loader within 1.5x of grep: %s.\n", met ? "met" : "NOT met");
    if (reporter.failed) std::printf("A CASE FAILED TO MEASURE: see its error above.\n");
    benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
