// The piped backend: keys decoded from standard input's bytes, nothing shown,
// so that the programs can be scripted.
#include "backend.h"
#include "keywait.h"

namespace {

void presentNothing() {}
void stopNothing(bool, const char*) {}

void retakePiped() { startKeyWait(false, localeIsUtf8()); }

constexpr ConsoleBackend pipedBackend = {presentNothing, nextDecodedKey, stopNothing, retakePiped};

}  // namespace

const ConsoleBackend* startPipedBackend() {
    startKeyWait(false, localeIsUtf8());
    return &pipedBackend;
}
