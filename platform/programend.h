// The program's end: every way out gives the console back first.
#pragma once

// Ends the program with `status`: the console is given back first. A file
// still being written is dropped (its temporary removed), never put in place.
[[noreturn]] void endProgram(int status);

// Ends the program after a failed file operation: the console is given back,
// then "Runtime error NNN at OPERATION NAME." goes to standard output and NNN
// is the exit status.
[[noreturn]] void failFile(int error, const char* operation, const char* name);

// A program that holds something outside itself (a connection, a child)
// lets it go here: `cleanup` is called first on every end through
// endProgram and failFile, once. nullptr: nothing to do.
using ProgramCleanup = void (*)();
void setProgramCleanup(ProgramCleanup cleanup);

// Tests replace how the program ends: the hook is called instead of exit and
// must not return (it throws). nullptr restores the real exit.
using ProgramEndHook = void (*)(int status);
void setProgramEndHook(ProgramEndHook hook);
