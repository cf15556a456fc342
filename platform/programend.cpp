#include "programend.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "linefile.h"

namespace {

ProgramEndHook endHook = nullptr;
ProgramCleanup cleanupHook = nullptr;

void runCleanup() {
    ProgramCleanup cleanup = cleanupHook;
    cleanupHook = nullptr;  // once, also when the cleanup itself ends the program
    if (cleanup != nullptr) cleanup();
}

}  // namespace

void setProgramEndHook(ProgramEndHook hook) { endHook = hook; }

void setProgramCleanup(ProgramCleanup cleanup) { cleanupHook = cleanup; }

void endProgram(int status) {
    runCleanup();
    dropFileBeingWritten();
    stopConsole(status != 0);
    std::fflush(stdout);
    if (endHook != nullptr) endHook(status);
    std::_Exit(status);
}

void failFile(int error, const char* operation, const char* name) {
    runCleanup();
    dropFileBeingWritten();
    stopConsole(true);  // restore first, then speak
    // A reader of the message that has gone away (a closed pipe) must not
    // take the error's status with it.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("Runtime error %03d at %s %s.\n", error, operation, name);
    endProgram(error);
}
