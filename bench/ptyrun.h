// Runs a program on a pseudo-terminal for the benchmarks: keys in, every
// byte it sends counted and fed through the emulator, and a sound notion of
// "the action is over": nothing came for a while and the program is blocked
// waiting for input.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vt.h"

inline constexpr int kBenchRows = 25;
inline constexpr int kBenchColumns = 80;

struct Launch {
    std::vector<std::string> argv;    // argv[0] is the program's path
    std::string directory;            // where it runs
    std::vector<std::string> setEnv;  // NAME=VALUE added to (or replacing) the environment
    int passFd = -1;                  // when set, given to the program as fd 3
};

struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;  // the terminal's other end, kept to see unread input
    Vt vt;
    long totalBytes = 0;   // everything it has sent so far
    double startedMs = 0;  // monotonic clock just before the fork
    int status = -1;       // wait status once it ended
    bool ended = false;
};

// What one read loop saw.
struct Burst {
    long bytes = 0;
    double firstByteMs = -1;  // since the keys went in (or the start); -1: nothing came
    double lastByteMs = -1;
    bool quiet = false;  // ended waiting for input (false: timed out or the program ended)
};

// Monotonic clock in milliseconds.
double nowMs();

// Starts the program on a new 80x25 pseudo-terminal with TERM=xterm-256color
// and LANG=C.UTF-8 (LC_ALL and LC_CTYPE unset), plus launch.setEnv.
void launchOnPty(PtyProgram& program, const Launch& launch);

// Called for each chunk of output with the time since `from` and the chunk.
using ChunkSeen = std::function<void(double ms, const char* bytes, size_t count)>;

// Reads output into the emulator until the program has read every key sent,
// is blocked waiting for input with no time limit and has sent nothing for
// `idleMs`; or `limitMs` passed; or it ended. Times in the result count from
// `fromMs`.
Burst readUntilQuiet(PtyProgram& program, double fromMs, int idleMs = 40, int limitMs = 10000,
                     const ChunkSeen& seen = {});

// Writes key bytes to the terminal; returns the clock just after.
double sendKeys(PtyProgram& program, std::string_view keys);

// True when a row of the emulated screen holds `text`.
bool screenHas(const PtyProgram& program, std::string_view text);

// ravlo's line after a command that went well; it waits for a key.
inline constexpr std::string_view kCommandEnded = "ended. Press a key.";

// Waits for the program to end (reading what it still sends) and reaps it;
// kills it after `limitMs`. Returns its wait status.
int finishProgram(PtyProgram& program, int limitMs = 5000);

// VmHWM of a live process in KiB: the peak resident set since its exec.
long peakResidentKiB(pid_t pid);

// True when the process sleeps in read, poll or select on its input with no
// time limit (from /proc/PID/syscall); when that file cannot be read, true.
bool waitingForInput(pid_t pid);

// Key bytes as xterm sends them in normal cursor mode.
inline constexpr std::string_view kKeyUp = "\x1b[A", kKeyDown = "\x1b[B", kKeyLeft = "\x1b[D",
                                  kKeyPageUp = "\x1b[5~", kKeyPageDown = "\x1b[6~", kKeyTab = "\t",
                                  kKeyEnter = "\r";

// The navmenu to measure: $NAVMENU when set (to compare another build),
// else `built`, the one built beside the benchmark.
std::string navmenuPath(const char* built);

// A scratch directory with a copy of data/demo; removed by removeTree.
std::string makeDemoCopy(const std::string& sourceDir);
void removeTree(const std::string& path);
