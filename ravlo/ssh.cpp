// The session over one shared OpenSSH connection (filled in next).
#include <cstdio>

#include "session.h"

const Session* openSshSession(const char*, const char* const*, int, Outcome& failure) {
    failure.ending = Ending::Failed;
    std::snprintf(failure.reason, sizeof failure.reason, "ssh sessions are not built yet");
    return nullptr;
}
