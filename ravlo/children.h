// Programs that ravlo runs: every one is started here, in a process group
// of its own, with no signal blocked or ignored, and waited for here.
#pragma once

#include <sys/types.h>

// How a child ended.
struct ChildEnd {
    bool exited = false;  // true: `status` is its exit status; false: `signal` ended it
    int status = 0;
    int signal = 0;
};

// Where a child's standard input, output and error go.
struct ChildPlace {
    const char* dir = nullptr;       // where it runs; nullptr: here
    const char* terminal = nullptr;  // a pseudo-terminal's name, or /dev/null for a quiet child:
                                     // a session of its own on it
    int line = -1;                   // a descriptor (the serial line) for input and output
};

// Starts argv[0] (looked up on PATH) at `place`, in a process group of its
// own, in front on the user's terminal when it is neither on a terminal of
// its own nor on a line; it gets SIGHUP should ravlo die before it. A
// program that is not found exits 127; one whose directory or terminal
// cannot be had, 126. -1 when fork fails.
pid_t startChild(const char* const argv[], const ChildPlace& place);
pid_t startChild(const char* const argv[], const char* dir, const char* terminal = nullptr);

// Waits for `child` on the user's terminal; a child stopped by Ctrl-Z stops
// ravlo too, and both go on together. Afterwards the terminal has ravlo's
// modes and process group again. A child ended by SIGHUP on a terminal that
// hung up ends ravlo (129): the line dropped.
ChildEnd waitChild(pid_t child);

// How `child` ended, without waiting: false while it runs. Ending signals
// are acted on meanwhile (takeHeldSignals).
bool childEnded(pid_t child, ChildEnd& end);

// A line to the host that waitChild watches too (the dial-up line; -1:
// none). When it hangs up, the child is ended (SIGTERM to its group, SIGKILL
// two seconds later) and, once it is reaped and the terminal is back,
// `lost` is called; it does not return.
void watchLine(int fd, void (*lost)());

// The line watchLine named (-1: none), for other waits that watch it too,
// and what they do when it hangs up: `lost` is called, when one was named.
int watchedLine();
void lineHungUp();

// startChild, then waitChild.
ChildEnd runChild(const char* const argv[], const char* dir);

// Runs argv[0] (looked up on PATH) with /dev/null as its standard input and
// error, off the terminal, and gives its standard output in `out` (up to
// `size` - 1 characters, NUL-ended). A child still running after
// `timeoutMs` is killed. True when it exited with status 0.
bool captureChild(const char* const argv[], char* out, int size, int timeoutMs);
