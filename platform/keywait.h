// The key wait shared by both real backends: bytes from standard input
// through one key decoder, so a script and a person typing give the same
// codes. It acts on nothing itself: what came (a signal, a key, the end of
// input) goes back to the backend as an event, signals first.
#pragma once

// Sets LC_CTYPE from the environment; true when its character set is UTF-8.
bool localeIsUtf8();

// Starts reading standard input (UTF-8 or one byte per code) and catches the
// signals; `terminal` says the input is the terminal the backend shows on.
void startKeyWait(bool terminal, bool utf8);

// Reads what comes until `count` (at most 2) cursor position reports have
// come in all, input ends, or `timeoutMs` passed; keys typed meanwhile are
// kept for later. Gives how many came, their columns in columns[].
int awaitCursorReports(int count, int timeoutMs, int* columns);

// True when a whole key is already waiting (what has arrived is read and
// decoded without waiting), or, on a terminal, input has ended.
bool keyWaiting();

enum class KeyEventKind {
    kKey,         // `value` is the next key code as ConsoleBackend::nextKey gives it
    kNothing,     // nothing has come, and the caller asked not to wait
    kResize,      // the window changed size
    kSuspend,     // Ctrl-Z
    kContinue,    // continued after a stop by someone else
    kEnd,         // a hang-up, SIGTERM or SIGQUIT: `value` is the exit status
    kInputEnded,  // no more keys: piped input ran out (after its keys), or the terminal hung up
};
struct KeyEvent {
    KeyEventKind kind = KeyEventKind::kNothing;
    int value = 0;
};

// The next event; without `wait`, kNothing where it would have to wait.
KeyEvent nextKeyEvent(bool wait);

// While set, keys typed are dropped, all but Ctrl-C (the terminal is too
// small to show the screen).
void onlyBreakCounts(bool only);
