// The session over one OpenSSH connection: a master opened once (it may ask
// for a password or passphrase on the user's terminal, then goes into the
// background), shared by every command through its control socket in a
// private directory, and closed with "ssh -O exit" on every way out.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "children.h"
#include "ftplogin.h"
#include "outcome.h"
#include "session.h"

namespace {

constexpr int kOptionsMax = 64;

char controlDir[128];
char controlPath[160];
char controlOption[200];  // -o ControlPath=...
char destination[256];
char description[320];
bool connected = false;

// "ssh -S socket -O operation destination", quietly; its exit status.
int control(const char* operation) {
    const char* argv[] = {"ssh",     "-q", "-S",        controlPath, "-O",
                          operation, "--", destination, nullptr};
    pid_t child = startChild(argv, nullptr, "/dev/null");
    if (child < 0) return -1;
    ChildEnd end = waitChild(child);
    return end.exited ? end.status : -1;
}

// The command line as a program's arguments: ssh over the shared connection,
// with a terminal on the host when the user has one here.
void commandArguments(const char* command, const char* (&argv)[12]) {
    int n = 0;
    argv[n++] = "ssh";
    argv[n++] = "-S";
    argv[n++] = controlPath;
    argv[n++] = "-o";
    argv[n++] = "ControlMaster=no";
    argv[n++] = "-o";
    argv[n++] = "LogLevel=ERROR";  // no "Shared connection ... closed" after each command
    if (isatty(STDIN_FILENO)) argv[n++] = "-t";
    argv[n++] = "--";
    argv[n++] = destination;
    argv[n++] = command;
    argv[n] = nullptr;
}

// Status 255 is ssh's own failure, or the command's: the master tells which.
Outcome judged(const ChildEnd& end, std::string_view line) {
    Outcome outcome = outcomeOf(end, line);
    if (end.exited && end.status == 255 && control("check") != 0) {
        connected = false;
        outcome.ending = Ending::Lost;
        std::snprintf(outcome.reason, sizeof outcome.reason, "the connection to %.30s was lost.",
                      destination);
    }
    return outcome;
}

Outcome runSshCommand(std::string_view line) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[12];
    commandArguments(command, argv);
    return judged(runChild(argv, nullptr), line);
}

Outcome runSshFtp(std::string_view line, const FtpAnswers& answers) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[12];
    commandArguments(command, argv);
    argv[7] = "-t";  // ftp's pseudo-terminal is ours: the host gives it one as well
    return judged(runFtpLogin(argv, nullptr, answers), line);
}

void closeSsh() {
    if (connected) control("exit");
    connected = false;
    if (controlDir[0] != '\0') {
        unlink(controlPath);
        rmdir(controlDir);
        controlDir[0] = '\0';
    }
}

constexpr Session kSsh = {description, runSshCommand, runSshFtp, closeSsh};

bool makeControlDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* base =
        runtime != nullptr && runtime[0] == '/' && access(runtime, W_OK) == 0 ? runtime : "/tmp";
    int length = std::snprintf(controlDir, sizeof controlDir, "%s/ravlo-ssh.XXXXXX", base);
    if (length <= 0 || length >= static_cast<int>(sizeof controlDir) - 16) return false;
    if (mkdtemp(controlDir) == nullptr) return false;  // made 0700: the socket is the user's alone
    std::snprintf(controlPath, sizeof controlPath, "%s/master", controlDir);
    std::snprintf(controlOption, sizeof controlOption, "ControlPath=%s", controlPath);
    return true;
}

}  // namespace

const Session* openSshSession(const char* where, const char* const* options, int optionCount,
                              Outcome& failure) {
    failure = Outcome{};
    failure.ending = Ending::Failed;
    std::snprintf(destination, sizeof destination, "%s", where);
    if (optionCount > kOptionsMax) {
        std::snprintf(failure.reason, sizeof failure.reason, "more than %d ssh options",
                      kOptionsMax);
        return nullptr;
    }
    if (!makeControlDir()) {
        std::snprintf(failure.reason, sizeof failure.reason,
                      "cannot make a private directory for the ssh control socket");
        return nullptr;
    }
    // Ours first where they must hold (ssh keeps the first value it gets),
    // the user's next, then defaults the user may override.
    const char* argv[kOptionsMax + 20];
    int n = 0;
    for (const char* word : {"ssh", "-o", "ControlMaster=yes", "-o",
                             static_cast<const char*>(controlOption), "-o", "ControlPersist=no"})
        argv[n++] = word;
    for (int i = 0; i < optionCount; ++i) argv[n++] = options[i];
    for (const char* word : {"-o", "ServerAliveInterval=15", "-o", "ServerAliveCountMax=4", "-f",
                             "-N", "--", static_cast<const char*>(destination)})
        argv[n++] = word;
    argv[n] = nullptr;
    ChildEnd end = runChild(argv, nullptr);
    if (!end.exited || end.status != 0 || control("check") != 0) {
        control("exit");  // a master that came up after all
        closeSsh();
        std::snprintf(failure.reason, sizeof failure.reason,
                      "the ssh connection to %.60s could not be opened (%s %d).", destination,
                      end.exited ? "ssh status" : "ssh ended by signal",
                      end.exited ? end.status : end.signal);
        return nullptr;
    }
    connected = true;
    std::snprintf(description, sizeof description, "%s over one shared ssh connection",
                  destination);
    return &kSsh;
}
