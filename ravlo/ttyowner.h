// The user's terminal has one owner in ravlo: its modes are read once, at
// start, and every change ravlo makes (raw for the line and the ftp login,
// single keys for "Press a key.") is made from them and undone to them here.
// The terminal's foreground (the process group Ctrl-C, Ctrl-\ and Ctrl-Z
// signal) is handed to children and taken back here too.
#pragma once

#include <sys/types.h>
#include <termios.h>

// Reads the terminal's modes, once; later calls do nothing.
void keepUserTerminal();

// True when standard input is a terminal whose modes were read.
bool userTerminalKnown();

// The modes found at start (the ftp login's pseudo-terminal starts with
// them). False when there is no terminal.
bool userTerminalModes(termios& out);

// Every key as it is, no echo, no signals from keys (the line, ftp).
void makeUserTerminalRaw();
// Single keys unechoed, the terminal's signal keys still on.
void makeUserTerminalSingleKeys();

// The modes found at start, with ravlo's group put in front again first
// when it had the terminal at start: a program that still holds the
// terminal, or one that ended holding it, cannot make ravlo a background
// job that the change of modes would stop. Safe from every way out, any
// number of times.
void giveUserTerminalBack();

// Whether ravlo's own process group is in front on the terminal now.
bool ownsUserTerminal();

// Puts `group` in front on the terminal (ravlo's own or a child's).
void giveForegroundTo(pid_t group);

// Puts ravlo's process group in front again, when it had the terminal at
// start and another group has it now.
void takeForegroundBack();
