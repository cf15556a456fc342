// The verbs every console backend implements. The console model calls them;
// nothing else in the programs does.
#pragma once

#include <csignal>

struct ConsoleBackend {
    // Makes the output show the model (only what changed since last time).
    void (*present)();
    // The next key code; kExtended is followed by its scan code on the next
    // call. Gives kKeyBreak for Ctrl-C, -1 when input has ended.
    int (*nextKey)();
    // Gives the terminal back as it was found; safe to call twice.
    void (*stop)();
    // Takes the terminal again after stop, for a program that lets others
    // use it in between; the next present draws every cell.
    void (*retake)();
};

// Standard input is a terminal: ncursesw on the normal screen.
const ConsoleBackend* startTerminalBackend();
// Standard input is not a terminal: keys decoded from its bytes, no output.
const ConsoleBackend* startPipedBackend();

// Set by a signal handler: Ctrl-Break is pending, noticed at the next key
// read or write.
extern volatile std::sig_atomic_t breakPending;
