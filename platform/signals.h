// Signals turned into events: a handler only sets its flag and writes a byte
// to a pipe that the key wait also watches; the key wait acts on the flags.
#pragma once

#include <csignal>

extern volatile std::sig_atomic_t hangUpSeen;
extern volatile std::sig_atomic_t terminateSeen;
extern volatile std::sig_atomic_t quitSeen;
extern volatile std::sig_atomic_t resizeSeen;
extern volatile std::sig_atomic_t suspendSeen;
extern volatile std::sig_atomic_t continueSeen;

// Catches Ctrl-C, SIGHUP, SIGTERM and SIGQUIT, and on a terminal also
// SIGWINCH, SIGTSTP and SIGCONT. A signal the invoking shell set to be
// ignored stays ignored. Safe to call again.
void catchSignals(bool terminal);

// The end of the pipe that becomes readable when a signal came; -1 if there
// is none.
int signalWakeFd();

// Empties the pipe once its wake-up has been seen.
void drainSignalPipe();
