// The key wait shared by both real backends: bytes from standard input
// through one key decoder, so a script and a person typing give the same
// codes; signals that came meanwhile are acted on first.
#pragma once

// Sets LC_CTYPE from the environment; true when its character set is UTF-8.
bool localeIsUtf8();

// Starts reading standard input (UTF-8 or one byte per code) and catches the
// signals; `terminal` says the input is the terminal the backend shows on.
void startKeyWait(bool terminal, bool utf8);

// True when a whole key is already waiting: what has arrived is read and
// decoded without waiting.
bool keyWaiting();

// The next key code as ConsoleBackend::nextKey gives it. A hang-up, SIGTERM
// or SIGQUIT ends the program here; on a terminal, Ctrl-Z, a continue and a
// resize are handled here too.
int nextDecodedKey();
