// The piped backend: keys decoded from standard input's bytes, nothing shown,
// so that the programs can be scripted.
#include "backend.h"
#include "keywait.h"
#include "programend.h"

namespace {

void presentNothing() {}
void stopNothing(bool, const char*) {}

// No terminal: only an ending signal and the end of the keys matter.
int nextPipedKey() {
    for (;;) {
        KeyEvent event = nextKeyEvent(true);
        if (event.kind == KeyEventKind::kKey) return event.value;
        if (event.kind == KeyEventKind::kInputEnded) return -1;
        if (event.kind == KeyEventKind::kEnd) endProgram(event.value);
    }
}

void retakePiped() { startKeyWait(false, localeIsUtf8()); }

constexpr ConsoleBackend pipedBackend = {presentNothing, nextPipedKey, stopNothing, retakePiped};

}  // namespace

const ConsoleBackend* startPipedBackend() {
    startKeyWait(false, localeIsUtf8());
    return &pipedBackend;
}
