// Signals. Every signal whose default would end the process ends the
// program with the terminal given back: while the key wait waits, through the
// program's normal end (the last screen shown whole, "^C" for Ctrl-C); in
// every other state (loading, writing, output blocked by Ctrl-S) at once,
// from the handler, with async-signal-safe calls only. Resize, suspend and
// continue only set flags that the key wait acts on.
#pragma once

#include <termios.h>

#include <csignal>
#include <span>

extern volatile std::sig_atomic_t resizeSeen;
extern volatile std::sig_atomic_t suspendSeen;
extern volatile std::sig_atomic_t continueSeen;

// The signal that ends the program, left for the key wait; 0 while none came.
// Ctrl-C sets breakPending instead.
extern volatile std::sig_atomic_t endingSignal;

// Catches every signal that would end the process, and on a terminal also
// SIGWINCH, SIGTSTP and SIGCONT. A signal the invoking shell set to be
// ignored stays ignored. Safe to call again.
void catchSignals(bool terminal);

// Every signal whose default ends the process but the faults (a fault keeps
// its own end: a core dump, a sanitizer's report) and the real-time ones
// (SIGRTMIN to SIGRTMAX, added where they are caught). SIGQUIT too: Ctrl-\ is
// one keystroke.
std::span<const int> endingSignals();

// The exit status an ending signal gives: 255 for Ctrl-C (SIGINT), 128 and
// its number for every other.
int signalStatus(int number);

// Brackets the key wait's waiting: a signal that comes in between is left to
// it (endingSignal, breakPending), one that comes at any other time ends the
// program at once.
void setWaitingForKey(bool waiting);

// The end of the pipe that becomes readable when a signal came; -1 if there
// is none.
int signalWakeFd();

// Empties the pipe once its wake-up has been seen.
void drainSignalPipe();

// The terminal's part in an end at once, given by the terminal backend each
// time it takes the terminal or its size changes: the descriptor, the modes
// the terminal had, and the bytes that undo the program's look (attributes,
// hidden cursor) and leave the cursor at the start of a clean line. At most
// kRestoreBytesMax bytes.
inline constexpr int kRestoreBytesMax = 256;
void prepareTerminalRestore(int fd, const termios& found, const char* bytes, int count);

// Resumes output that Ctrl-S (or anyone) stopped; async-signal-safe. A
// plain TCOON restarts only what TCOOFF stopped, hence both.
void resumeOutput(int fd);

// Gives the terminal back, once for each prepare: output the user stopped
// (Ctrl-S) is resumed and the modes found are set at once, so that a line
// that has gone is not waited for. `sudden` (an end at once): first the
// prepared bytes, written without waiting. Async-signal-safe; the backend's
// normal stop ends with it too, after its own last bytes.
void restoreTerminal(bool sudden = false);
