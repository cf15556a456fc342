#include "nesting.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "places.h"

namespace {

constexpr const char* kRunningName = "running";
// The entries that open a login, which may be one on this host.
constexpr std::string_view kLoginWords[] = {"telnet", "ssh", "rlogin", "slogin"};

bool runningPath(char (&path)[kPathMax]) {
    char dir[kPathMax];
    if (!stateDirectory(dir)) return false;
    int written = std::snprintf(path, sizeof path, "%s/%s", dir, kRunningName);
    return written > 0 && written < kPathMax;
}

bool opensLogin(std::string_view command) {
    std::string_view word = command.substr(0, command.find(' '));
    for (std::string_view login : kLoginWords)
        if (word == login) return true;
    return false;
}

// `pid` is a ravlo: the same program as this one.
bool isRavlo(long pid) {
    char link[64], theirs[kPathMax], ours[kPathMax];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    ssize_t a = readlink(link, theirs, sizeof theirs - 1);
    ssize_t b = readlink("/proc/self/exe", ours, sizeof ours - 1);
    if (a <= 0 || b <= 0) return false;
    theirs[a] = ours[b] = '\0';
    return std::strcmp(theirs, ours) == 0;
}

// The pid the note names; 0 when there is none.
long notedPid(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char line[32] = {};
    ssize_t got = read(fd, line, sizeof line - 1);
    close(fd);
    return got > 0 ? std::strtol(line, nullptr, 10) : 0;
}

}  // namespace

void markRunning(std::string_view command) {
    char path[kPathMax];
    if (!opensLogin(command) || !runningPath(path)) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    char line[80];
    int length = std::snprintf(line, sizeof line, "%ld\n", static_cast<long>(getpid()));
    if (write(fd, line, static_cast<size_t>(length)) != length) unlink(path);
    close(fd);
}

void clearRunning() {
    char path[kPathMax];
    if (runningPath(path) && notedPid(path) == static_cast<long>(getpid())) unlink(path);
}

bool insideRunningSession(char* text, int size) {
    char path[kPathMax];
    if (!runningPath(path)) return false;
    long pid = notedPid(path);
    if (pid <= 1 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) != 0 || !isRavlo(pid))
        return false;
    std::snprintf(text, size, "ravlo: this login is under the menu (ravlo %ld); no second menu.",
                  pid);
    return true;
}
