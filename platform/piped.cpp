// The piped backend: keys decoded from standard input's bytes, nothing shown,
// so that the programs can be scripted.
#include "backend.h"
#include "keywait.h"

namespace {

void presentNothing() {}
void stopNothing() {}

constexpr ConsoleBackend pipedBackend = {presentNothing, nextDecodedKey, stopNothing};

}  // namespace

const ConsoleBackend* startPipedBackend() {
    startKeyWait(false, localeIsUtf8());
    return &pipedBackend;
}
