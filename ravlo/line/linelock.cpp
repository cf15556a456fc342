#include "line/linelock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* lockDirectory() {
    struct stat info;
    if (stat("/run/lock", &info) == 0 && S_ISDIR(info.st_mode)) return "/run/lock";
    return "/var/lock";
}

// The pid a lock file names; 0 when it names none. Opened without waiting
// and read only when it is a plain file: a FIFO at its name could block the
// open for ever.
long lockHolder(const char* path) {
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    char text[32] = {};
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return 0;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    return pid > 0 && pid <= INT_MAX ? pid : 0;
}

bool running(long pid) {
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The LTMP.<pid> temporaries of this user's whose ravlo is gone (killed
// between writing one and linking it into place).
void removeDeadTemporaries() {
    DIR* dir = opendir(lockDirectory());
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "LTMP.", 5) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(entry->d_name + 5, &end, 10);
        struct stat info;
        if (end == entry->d_name + 5 || *end != '\0' || running(pid) ||
            fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            continue;
        unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

bool isPlainFile(const char* path) {
    struct stat info;
    return lstat(path, &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

bool lineLockPath(const char* device, char (&out)[kLockPathMax]) {
    char real[PATH_MAX];
    const char* name = realpath(device, real) ? real : device;
    if (std::strncmp(name, "/dev/", 5) == 0) name += 5;
    const char* directory = lockDirectory();
    int n = std::snprintf(out, sizeof out, "%s/LCK..%s", directory, name);
    if (n < 0 || n >= static_cast<int>(sizeof out)) return false;
    for (char* c = out + std::strlen(directory) + 1; *c; ++c) {
        if (*c == '/') *c = '_';
    }
    return true;
}

LockOutcome takeLineLock(const char* device, LineLock& lock) {
    lock.path[0] = '\0';
    char path[kLockPathMax];
    if (!lineLockPath(device, path)) return {LockTaken::Failed, 0, ENAMETOOLONG};
    removeDeadTemporaries();
    if (!isPlainFile(path)) return {LockTaken::NotAFile, 0, 0};

    // Written whole under a private name first, then linked into place: the
    // link either makes the lock ours or finds it taken, never half-written.
    char temp[kLockPathMax + 24];
    std::snprintf(temp, sizeof temp, "%s/LTMP.%d", lockDirectory(), static_cast<int>(getpid()));
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return {LockTaken::Failed, 0, errno};
    char text[16];
    int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    bool written = write(fd, text, length) == length;
    int writeError = errno;
    close(fd);
    if (!written) {
        unlink(temp);
        return {LockTaken::Failed, 0, writeError};
    }

    LockOutcome outcome{LockTaken::Failed, 0, 0};
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (link(temp, path) == 0) {
            std::memcpy(lock.path, path, sizeof path);
            outcome = {LockTaken::Taken, 0, 0};
            break;
        }
        if (errno != EEXIST) {
            outcome = {LockTaken::Failed, 0, errno};
            break;
        }
        if (!isPlainFile(path)) {
            outcome = {LockTaken::NotAFile, 0, 0};
            break;
        }
        long holder = lockHolder(path);
        if (running(holder)) {
            outcome = {LockTaken::Held, holder, 0};
            break;
        }
        if (unlink(path) != 0) {  // stale: its owner is gone
            outcome = {LockTaken::Failed, 0, errno};
            break;
        }
    }
    unlink(temp);
    return outcome;
}

void releaseLineLock(LineLock& lock) {
    if (lock.path[0] == '\0') return;
    unlink(lock.path);
    lock.path[0] = '\0';
}
