// The signals ravlo holds. Outside its own console screens ravlo keeps every
// signal that would end it blocked and reads them from a descriptor, so
// that Ctrl-C and Ctrl-\ belong to the program in front, and a hang-up,
// SIGTERM or any other ending signal ends that program first and ravlo
// after it, through its one cleanup (programend.h), the terminal given back.
#pragma once

#include <sys/types.h>

#include <csignal>

// At start: keeps the user's terminal (ttyowner.h) and blocks the held signals: every one whose
// default ends the program but the faults, and SIGWINCH and SIGCHLD. Safe to call again.
void holdSignals();
// While ravlo's own console screen has the keyboard, the console acts on
// the ending signals itself; a Ctrl-C pressed before (meant for a child) is
// dropped first.
void releaseSignals();

// The held signals' descriptor (signalfd), for waits that also watch input.
int heldSignalFd();

// Reads the held signals now pending. Any that ends a program but SIGINT
// and SIGQUIT (which belong to the program in front) ends ravlo (128 and
// its number: 129 for a hang-up, 143 for SIGTERM) after `child`'s process
// group, when `child` is above 0, was sent the same signal and is gone
// (what ignores it for two seconds is killed). Gives the last other signal
// read (SIGINT, SIGQUIT, SIGWINCH, SIGCHLD), 0 for none.
int takeHeldSignals(pid_t child);

// What a child does before it runs its program: no signal blocked, every
// disposition the default (nothing ravlo held or ignored reaches it).
void resetSignalsForChild();

// Sends `number` to the process group of `child` (all it started) and waits
// for the group to be gone; what ignores it for two seconds is killed.
void endGroup(pid_t child, int number);
