// The hand-off: the command file TEMPFILE.$$$ that the launcher reads after
// the menu ends, and the manual command prompt.
#pragma once

#include "exchange.h"

// Writes `menu.command` as the file's first line; when it contains "ftp ",
// the offer of entry `menu.deptSel` follows as the second line. The file is
// replaced whole, and only once complete.
void writeCommandFile();

// Clears the screen, asks "enter Unix command: ", reads up to 60 characters
// (no more are taken or echoed) into `menu.command` and writes the command file itself (the second
// line of an ftp command is kFtpDefaultLine).
void promptManualCommand();

// Every normal end: writes the command file, clears the screen, status 0.
[[noreturn]] void handOff();

// The command letters of both panes: t "MAIN MENU", f "LOCAL", m "mail",
// q "logout" hand off at once; l asks for the command first. Returns when
// `key` is none of them (upper case included).
void leaveOnCommandLetter(int key);
