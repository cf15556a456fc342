// The session over one OpenSSH connection: a master opened once, shared by
// every command through its control socket in a private directory, and
// closed with "ssh -O exit" on every way out. The master connects in front
// on the terminal (it may ask for a password or passphrase), then goes into
// a session of its own (ssh -f): it reads the user's terminal for every
// command, which a process of ravlo's own session in the background could
// not do. Its pid, from the socket's peer, lets ravlo end it should the exit
// request fail.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boundedtext.h"
#include "children.h"
#include "programend.h"
#include "sessions/ftplogin.h"
#include "sessions/outcome.h"
#include "sessions/session.h"
#include "ttyowner.h"

namespace {

constexpr int kOptionsMax = 64;

char controlDir[128];
char controlPath[160];
char controlOption[200];  // -o ControlPath=...
char destination[256];
char description[320];
pid_t master = -1;  // the master ssh, once it is connected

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
// with a terminal on the host when `terminal` (the user has one here).
void commandArguments(const char* command, bool terminal, const char* (&argv)[12]) {
    int n = 0;
    argv[n++] = "ssh";
    argv[n++] = "-S";
    argv[n++] = controlPath;
    argv[n++] = "-o";
    argv[n++] = "ControlMaster=no";
    argv[n++] = "-o";
    argv[n++] = "LogLevel=ERROR";  // no "Shared connection ... closed" after each command
    if (terminal) argv[n++] = "-t";
    argv[n++] = "--";
    argv[n++] = destination;
    argv[n++] = command;
    argv[n] = nullptr;
}

// Status 255 is ssh's own failure, or the command's: the master tells which.
Outcome judged(const ChildEnd& end, std::string_view line) {
    Outcome outcome = outcomeOf(end, line);
    if (!end.exited || end.status != 255) return outcome;
    if (control("check") != 0) {
        outcome.ending = Ending::Lost;
        std::snprintf(outcome.reason, sizeof outcome.reason, "the connection to %.30s was lost.",
                      destination);
    } else {  // ssh gives 255 for a command that a signal ended on the host, too
        char quoted[40];
        quoteCommand(line, quoted);
        std::snprintf(outcome.reason, sizeof outcome.reason,
                      "%s ended by a signal or with status 255.", quoted);
    }
    return outcome;
}

Outcome runSshCommand(std::string_view line) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[12];
    commandArguments(command, isatty(STDIN_FILENO), argv);
    return judged(runChild(argv, nullptr), line);
}

Outcome runSshFtp(std::string_view line, const FtpAnswers& answers) {
    char command[kCommandMax + 1];
    copyArgument(line, command, sizeof command);
    const char* argv[12];
    commandArguments(command, true, argv);  // on ravlo's pseudo-terminal: one on the host too
    return judged(runFtpLogin(argv, nullptr, answers), line);
}

// The pid of the process that listens on the control socket: the master.
pid_t masterPid() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (std::strlen(controlPath) >= sizeof address.sun_path) {
        close(fd);
        return -1;
    }
    std::memcpy(address.sun_path, controlPath, std::strlen(controlPath) + 1);
    ucred peer = {};
    socklen_t length = sizeof peer;
    bool known = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    close(fd);
    return known ? peer.pid : -1;
}

// Waits up to `ms` for the master to be gone.
bool masterGone(int ms) {
    for (int waited = 0; kill(master, 0) == 0; waited += 10) {
        if (waited >= ms) return false;
        usleep(10 * 1000);
    }
    return true;
}

void closeSsh() {
    if (master > 0) {
        control("exit");
        if (!masterGone(2000)) {  // its socket gone, or it hangs: it goes all the same
            kill(master, SIGTERM);
            if (!masterGone(2000)) kill(master, SIGKILL);
        }
        master = -1;
    }
    if (controlDir[0] != '\0') {
        unlink(controlPath);
        rmdir(controlDir);
        controlDir[0] = '\0';
    }
}

// Over the shared connection, without a terminal on the host; a dead
// connection is given up after ServerAlive's minute at the latest.
bool askSsh(const char* script, char* answer, int size) {
    const char* argv[12];
    commandArguments(script, false, argv);
    return captureChild(argv, answer, size, 20000);
}

// scp over the shared connection into the home directory on the host; its
// progress meter on the user's terminal.
Outcome uploadSsh(const char* path) {
    char target[sizeof destination + 4];
    const char* at = std::strrchr(destination, '@');
    const char* host = at != nullptr ? at + 1 : destination;
    if (std::strchr(host, ':') != nullptr) {  // an IPv6 address: scp wants it bracketed
        std::snprintf(target, sizeof target, "%.*s[%s]:", static_cast<int>(host - destination),
                      destination, host);
    } else {
        std::snprintf(target, sizeof target, "%s:", destination);
    }
    const char* argv[] = {
        "scp", "-o", controlOption, "-o",   "ControlMaster=no", "-o", "LogLevel=ERROR",
        "--",  path, target,        nullptr};
    ChildEnd end = runChild(argv, nullptr);
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    Outcome outcome;
    if (end.exited && end.status == 0) return outcome;
    outcome.ending = control("check") == 0 ? Ending::Failed : Ending::Lost;
    if (outcome.ending == Ending::Lost) {
        std::snprintf(outcome.reason, sizeof outcome.reason, "the connection to %.30s was lost.",
                      destination);
    } else {
        std::snprintf(outcome.reason, sizeof outcome.reason, "%.60s was not copied (scp %s %d).",
                      name, end.exited ? "status" : "signal", end.exited ? end.status : end.signal);
    }
    return outcome;
}

constexpr Session kSsh = {description, runSshCommand, runSshFtp, closeSsh, askSsh, uploadSsh};

// A hang-up or SIGTERM while the master connects ends ravlo from here.
void closeWhileOpening() {
    closeSsh();
    giveUserTerminalBack();
}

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
    // The shared connection is ravlo's to open and close: a control socket
    // or master of the user's own would be left behind (or ended) unseen.
    for (int i = 0; i < optionCount; ++i) {
        std::string_view option = options[i];
        if (option.starts_with("-S") || option.starts_with("-M") || option.starts_with("-O") ||
            (option.starts_with("-") && option.find_first_of("SMO") != std::string_view::npos &&
             option.find_first_not_of("-46AaCfGgKkMNnqsTtVvXxYyOS") == std::string_view::npos) ||
            option.find("Control") != std::string_view::npos) {
            std::snprintf(failure.reason, sizeof failure.reason,
                          "ssh option %.40s: ravlo opens and closes the shared connection itself",
                          options[i]);
            return nullptr;
        }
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
    setProgramCleanup(closeWhileOpening);
    ChildEnd end = runChild(argv, nullptr);  // ends once connected (-f) or refused
    bool up = end.exited && end.status == 0 && control("check") == 0;
    if (up) master = masterPid();
    if (!up) {
        control("exit");  // a master that came up after all
        closeSsh();
        std::snprintf(failure.reason, sizeof failure.reason,
                      "the ssh connection to %.60s could not be opened (%s %d).", destination,
                      end.exited ? "ssh status" : "ssh ended by signal",
                      end.exited ? end.status : end.signal);
        return nullptr;
    }
    std::snprintf(description, sizeof description, "%s over one shared ssh connection",
                  destination);
    return &kSsh;
}
