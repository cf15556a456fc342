// The session with the user's own account: each command line is run by the
// user's shell on the user's terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "boundedtext.h"
#include "children.h"
#include "sessions/ftplogin.h"
#include "sessions/outcome.h"
#include "sessions/session.h"

namespace {

char downloadsDir[4096];
char startDir[4096];  // where commands run: the directory ravlo started in

const char* shell() {
    const char* own = std::getenv("SHELL");
    return own != nullptr && own[0] == '/' ? own : "/bin/sh";
}

Outcome runLocalCommand(std::string_view line) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[] = {shell(), "-c", command, nullptr};
    return outcomeOf(runChild(argv, startDir[0] != '\0' ? startDir : nullptr), line);
}

Outcome runLocalFtp(std::string_view line, const FtpAnswers& answers) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[] = {shell(), "-c", command, nullptr};
    return outcomeOf(runFtpLogin(argv, downloadsDir, answers), line);
}

void closeLocal() {}

bool askLocal(const char* script, char* answer, int size) {
    const char* argv[] = {"/bin/sh", "-c", script, nullptr};
    return captureChild(argv, answer, size, 5000);
}

Outcome uploadLocal(const char*) {
    Outcome outcome;
    outcome.ending = Ending::Failed;
    std::snprintf(outcome.reason, sizeof outcome.reason,
                  "No other side: the local shell already has the file box's files.");
    return outcome;
}

constexpr Session kLocal = {"the local shell", runLocalCommand, runLocalFtp,
                            closeLocal,        askLocal,        uploadLocal};

}  // namespace

const Session* openLocalSession(const char* downloads) {
    std::snprintf(downloadsDir, sizeof downloadsDir, "%s", downloads);
    if (getcwd(startDir, sizeof startDir) == nullptr) startDir[0] = '\0';
    return &kLocal;
}
