// The user's own terminal while the line is up: raw, so that every key
// reaches the host as the byte it is (Ctrl-C too), and given back exactly as
// it was found. The launcher holds the signals meanwhile (children.h); the
// loops here watch them with the keys.
#pragma once

#include <cstdarg>

// Makes the terminal (when standard input is one) raw. Safe to call again
// after stop.
void startUserTerminal();
// The modes as they were found; safe twice.
void stopUserTerminal();

// Descriptors for poll(2): keys (standard input; -1 once it has ended, which
// poll passes over), and the held signals (-1 when none are held).
int userKeyFd();
int userSignalFd();
void noteKeysEnded();
// One key read now (after a poll said one is there); -1 when none, and
// standard input counts as ended when it has.
int readUserKey();
// Acts on the held signals after a poll woke on them: a hang-up or SIGTERM
// ends ravlo (129, 143) through its one way out; true for SIGINT, which the
// caller ends on; other signals pass.
bool interruptTaken();

// Writes all bytes to the user's terminal (standard output); gives up
// quietly when the terminal has gone.
void toUser(const void* bytes, int count);

// One status line of ours, on a line of its own: "ravlo: TEXT".
void sayStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Waits for one key; -1 when input has ended or SIGINT came.
int waitUserKey();
