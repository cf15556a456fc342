/*
 * Keeps a one-line pid note in the state directory for a login command, and lets a newly started
 * ravlo work out from that note whether it runs under another. markRunning and clearRunning write
 * and remove the note, but nothing is written until noteEntries has switched noting on.
 * insideRunningSession reads it back and checks it against /proc: the pid must be alive, run the
 * same program file, and it or a descendant must hold a TCP connection with both ends on this
 * host. Without a note, or with a dead or unrelated pid in it, the answer is no.
 */
#include "nesting.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "places.h"

namespace {

constexpr const char* kRunningName = "running";
bool noting = false;  // see noteEntries
// The entries that open a login, which may be one on this host.
constexpr std::string_view kLoginWords[] = {"telnet", "ssh", "rlogin", "slogin"};

// Asking for the path also creates the state directory, because stateDirectory makes it. False
// when there is no such directory or the joined path would be cut.
bool runningPath(char (&path)[kPathMax]) {
    char dir[kPathMax];
    if (!stateDirectory(dir)) return false;
    int written = std::snprintf(path, sizeof path, "%s/%s", dir, kRunningName);
    return written > 0 && written < kPathMax;
}

// Compares the whole first word: "ssh host" and a bare "ssh" match, "sshfs x" does not.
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
    // readlink adds no terminator, so the buffers keep one byte free for the NUL set below. A link
    // that cannot be read counts as not ravlo.
    if (a <= 0 || b <= 0) return false;
    theirs[a] = ours[b] = '\0';
    return std::strcmp(theirs, ours) == 0;
}

// The pid the note names; 0 when there is none.
long notedPid(const char* path) {
    // O_NOFOLLOW makes a symbolic link under this name fail to open, which then counts as no note.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char line[32] = {};
    ssize_t got = read(fd, line, sizeof line - 1);
    close(fd);
    return got > 0 ? std::strtol(line, nullptr, 10) : 0;
}

// The processes below `top` (itself included), from /proc; at most
// kProcessesMax of them.
constexpr int kProcessesMax = 256;
// Adds a process when its parent is already in the list, so a child that readdir shows before its
// parent has to wait for the next pass. With 10 the parent of 20 and 20 of 30, and 30 listed
// first, pass one adds 20, pass two adds 30, and pass three adds nothing and ends the search.
int processesBelow(long top, long (&found)[kProcessesMax]) {
    int count = 0;
    found[count++] = top;
    // Each pass adds the children of what was found; a chain is short.
    for (int pass = 0; pass < 8; ++pass) {
        DIR* proc = opendir("/proc");
        if (proc == nullptr) break;
        int before = count;
        while (dirent* entry = readdir(proc)) {
            long pid = std::strtol(entry->d_name, nullptr, 10);
            if (pid <= 0 || count >= kProcessesMax) continue;
            char path[64], stat[512] = {};
            std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
            int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ssize_t got = read(fd, stat, sizeof stat - 1);
            close(fd);
            // The process name stands in parentheses and may itself hold spaces or ')', so parsing
            // starts after the last one: first the state letter, which is skipped, then the parent
            // pid.
            const char* end = got > 0 ? std::strrchr(stat, ')') : nullptr;  // after the name
            long parent = 0;
            if (end == nullptr || std::sscanf(end + 1, " %*c %ld", &parent) != 1) continue;
            bool known = false, under = false;
            for (int i = 0; i < count; ++i) {
                known = known || found[i] == pid;
                under = under || found[i] == parent;
            }
            if (under && !known) found[count++] = pid;
        }
        closedir(proc);
        if (count == before) break;
    }
    return count;
}

// The socket inodes the processes hold open; at most kSocketsMax.
constexpr int kSocketsMax = 64;
int socketsOf(const long* pids, int count, unsigned long (&inodes)[kSocketsMax]) {
    int found = 0;
    for (int i = 0; i < count; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/fd", pids[i]);
        DIR* fds = opendir(path);
        if (fds == nullptr) continue;
        while (dirent* entry = readdir(fds)) {
            char target[64];
            ssize_t length = readlinkat(dirfd(fds), entry->d_name, target, sizeof target - 1);
            if (length <= 0) continue;
            target[length] = '\0';
            unsigned long inode = 0;
            // Only a link such as "socket:[12345]" counts; 12345 is the number the TCP tables give
            // in their inode column. Files, pipes and the like fail the match.
            if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && found < kSocketsMax)
                inodes[found++] = inode;
        }
        closedir(fds);
    }
    return found;
}

// One established TCP connection's ends as /proc/net/tcp writes them.
struct Connection {
    // Kept as the table's hex text, since the ends are only compared for equality. A tcp6 end
    // takes 37 characters: 32 digits, a colon and 4 digits.
    char local[48], remote[48];
    unsigned long inode;
};
constexpr int kConnectionsMax = 1024;
// Refilled from index 0 by each readConnections call; only rows below the count it returns are
// valid.
Connection connections[kConnectionsMax];

int readConnections() {
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        FILE* file = std::fopen(table, "re");
        if (file == nullptr) continue;
        char line[512];
        while (std::fgets(line, sizeof line, file) != nullptr && count < kConnectionsMax) {
            // Each line is parsed straight into the next free row. The heading and connections in
            // other states do not advance the count, so the following line overwrites them.
            Connection& c = connections[count];
            unsigned state = 0;
            if (std::sscanf(line, " %*d: %47s %47s %x %*s %*s %*s %*s %*s %lu", c.local, c.remote,
                            &state, &c.inode) == 4 &&
                state == 1)  // established
                ++count;
        }
        std::fclose(file);
    }
    return count;
}

// One of ravlo `pid`'s children holds a TCP connection whose other end is
// on this host too: its entry logged in here.
bool logsInHere(long pid) {
    long pids[kProcessesMax];
    int count = processesBelow(pid, pids);
    unsigned long inodes[kSocketsMax];
    int sockets = socketsOf(pids, count, inodes);
    int rows = readConnections();
    for (int i = 0; i < rows; ++i) {
        bool ours = false;
        for (int k = 0; k < sockets; ++k) ours = ours || connections[i].inode == inodes[k];
        if (!ours) continue;
        // A connection within this host has two rows, one for each end, with the addresses
        // swapped: local X, remote Y and local Y, remote X. One to another host has no such mirror
        // row here.
        for (int j = 0; j < rows; ++j)
            if (j != i && std::strcmp(connections[j].local, connections[i].remote) == 0 &&
                std::strcmp(connections[j].remote, connections[i].local) == 0)
                return true;
    }
    return false;
}

}  // namespace

void noteEntries(bool on) { noting = on; }

void markRunning(std::string_view command) {
    char path[kPathMax];
    if (!noting || !opensLogin(command) || !runningPath(path)) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    char line[80];
    int length = std::snprintf(line, sizeof line, "%ld\n", static_cast<long>(getpid()));
    // A partly written number could name some other process, so an incomplete note is removed.
    if (write(fd, line, static_cast<size_t>(length)) != length) unlink(path);
    close(fd);
}

// Removes the note only while it holds this process's pid, as another ravlo of the same user may
// have overwritten it since. It therefore does no harm when no command was marked, as when letGo
// calls it at the program's end.
void clearRunning() {
    char path[kPathMax];
    if (runningPath(path) && notedPid(path) == static_cast<long>(getpid())) unlink(path);
}

bool insideRunningSession(char* text, int size) {
    char path[kPathMax];
    if (!runningPath(path)) return false;
    long pid = notedPid(path);
    // The cheap tests come first, the /proc scans last. A pid of 0 means no note, and negative
    // values must not reach kill, which would take them as process groups. Our own pid can only be
    // a leftover from an earlier process. Signal 0 delivers nothing and just tests that the
    // process is there; isRavlo then rules out a pid since reused by another program.
    if (pid <= 1 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) != 0 || !isRavlo(pid) ||
        !logsInHere(pid))
        return false;
    std::snprintf(text, size, "ravlo: this login is under the menu (ravlo %ld); no second menu.",
                  pid);
    return true;
}
