// The verbs every console backend implements. The console model calls them;
// nothing else in the programs does.
#pragma once

#include <csignal>

#include "console.h"

struct ConsoleBackend {
    // Makes the output show the model (only what changed since last time).
    void (*present)();
    // The next key code; kExtended is followed by its scan code on the next
    // call. Gives kKeyBreak for Ctrl-C, -1 when input has ended.
    int (*nextKey)();
    // Shows the model a last time and gives the terminal back as it was
    // found; safe to call twice. `abnormal`: the cursor is left at the start
    // of a clean line below what is shown, after `message` (if not nullptr)
    // on a line of its own.
    void (*stop)(bool abnormal, const char* message);
    // Takes the terminal again after stop, for a program that lets others
    // use it in between; the next present draws every cell.
    void (*retake)();
};

// Standard input is a terminal: our own presenter on the normal screen.
// Where the terminal cannot place the cursor it touches nothing and gives
// nullptr with `linesAllowed`, else ends the program at once.
const ConsoleBackend* startTerminalBackend(StartColours colours, bool linesAllowed);
// Standard input is not a terminal: keys decoded from its bytes, no output.
const ConsoleBackend* startPipedBackend();

// Set by a signal handler: Ctrl-Break is pending, noticed at the next key
// read or write.
extern volatile std::sig_atomic_t breakPending;
