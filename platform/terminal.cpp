// Placeholder backends until the terminal backend lands.
#include <unistd.h>

#include "backend.h"

namespace {
void presentNothing() {}
void stopNothing() {}
int nextByte() {
    unsigned char byte;
    return read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}
constexpr ConsoleBackend placeholder = {presentNothing, nextByte, stopNothing};
}  // namespace

const ConsoleBackend* startTerminalBackend() { return &placeholder; }
const ConsoleBackend* startPipedBackend() { return &placeholder; }
