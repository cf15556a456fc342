#include "programend.h"

#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "linefile.h"

namespace {

ProgramEndHook endHook = nullptr;

}  // namespace

void setProgramEndHook(ProgramEndHook hook) { endHook = hook; }

void endProgram(int status) {
    dropFileBeingWritten();
    stopConsole();
    std::fflush(stdout);
    if (endHook != nullptr) endHook(status);
    std::_Exit(status);
}

void failFile(int error, const char* operation, const char* name) {
    dropFileBeingWritten();
    stopConsole();  // restore first, then speak
    std::printf("Runtime error %03d at %s %s.\n", error, operation, name);
    endProgram(error);
}
