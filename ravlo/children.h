// Programs that ravlo runs on the user's terminal, and the signals it holds
// meanwhile. Outside its own console screens ravlo keeps the terminal's
// signals blocked and reads them from a descriptor, so that Ctrl-C and
// Ctrl-\ belong to the program in front and a hang-up or SIGTERM ends that
// program first and ravlo after it, cleanly.
#pragma once

#include <sys/types.h>

#include <string_view>

// How a child ended.
struct ChildEnd {
    bool exited = false;  // true: `status` is its exit status; false: `signal` ended it
    int status = 0;
    int signal = 0;
};

// At start: blocks SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH and SIGCHLD
// and keeps the terminal's modes as found, to give them back on every way out.
void holdSignals();
// While ravlo's own console screen has the keyboard, the console acts on the
// terminal's signals itself; a Ctrl-C pressed before (meant for a child) is
// dropped first.
void releaseSignals();

// ravlo's own screens (the rooms menu, the file box) on the console: begin
// takes the terminal and gives the console the signals, end clears the
// screen, gives the terminal back and holds the signals again.
void beginOwnScreen();
void endOwnScreen();

// The held signals' descriptor (signalfd), for waits that also watch input.
int heldSignalFd();
// Reads the held signals now pending: a hang-up or SIGTERM ends ravlo (129,
// 143) after `child`'s process group, when `child` is above 0, was sent the
// same signal and is gone (what ignores it for two seconds is killed).
// Gives the last other signal read (SIGINT, SIGWINCH, SIGCHLD), 0 for none.
int takeHeldSignals(pid_t child);

// Starts argv[0] (looked up on PATH) in `dir` (nullptr: here) with the
// signals the program had when ravlo started, in a process group of its own
// in front on the terminal; it gets SIGHUP should ravlo die before it. With
// `terminal` (a pseudo-terminal's name, or /dev/null for a quiet child) the
// child gets a session of its own on it, as its standard input, output and
// error. -1 when fork fails.
pid_t startChild(const char* const argv[], const char* dir, const char* terminal = nullptr);
// Waits for `child` on the user's terminal; a child stopped by Ctrl-Z stops
// ravlo too, and both go on together. Afterwards the terminal has ravlo's
// modes and process group again. A child ended by SIGHUP on a terminal that
// hung up ends ravlo (129): the line dropped.
ChildEnd waitChild(pid_t child);
// A line to the host that waitChild watches too (the dial-up line; -1:
// none). When it hangs up, the child is ended (SIGTERM to its group, SIGKILL
// two seconds later) and, once it is reaped and the terminal is back,
// `lost` is called; it does not return.
void watchLine(int fd, void (*lost)());

// startChild, then waitChild. A program that is not found exits 127; one
// whose directory or terminal cannot be had, 126.
ChildEnd runChild(const char* const argv[], const char* dir);

// Runs argv[0] (looked up on PATH) with /dev/null as its standard input and
// error, off the terminal, and gives its standard output in `out` (up to
// `size` - 1 characters, NUL-ended). A child still running after
// `timeoutMs` is killed. True when it exited with status 0.
bool captureChild(const char* const argv[], char* out, int size, int timeoutMs);

// `text` as a C string for an argument list, cut to `size` - 1 characters.
void copyArgument(std::string_view text, char* out, int size);

// Puts ravlo's process group in front on the terminal again, after a child
// that is still running had it.
void takeTerminalBack();

// Gives the terminal its modes as ravlo found them.
void restoreTerminalModes();
