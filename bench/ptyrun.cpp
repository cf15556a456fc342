/*
 * Runs a program on a pseudo-terminal, keeps an emulated screen of what it draws and judges when
 * it has finished reacting to a key. launchOnPty fills in a PtyProgram, whose descriptors, screen,
 * byte count and exit status the other functions share. Callers then alternate sendKeys with
 * readUntilQuiet, passing the time the first returns to the second, and end with finishProgram,
 * which reaps the program and closes the terminal. The demo copy made by makeDemoCopy belongs to
 * the caller, who gives it to removeTree.
 */
#include "ptyrun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Monotonic, so a change of the system clock cannot distort a difference between two readings.
double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void launchOnPty(PtyProgram& program, const Launch& launch) {
    winsize size = {};
    size.ws_row = kBenchRows;
    size.ws_col = kBenchColumns;
    startVt(program.vt, kBenchRows, kBenchColumns);
    program.totalBytes = 0;
    program.ended = false;
    program.status = -1;

    // These pointers borrow from launch.argv; the fork copies that memory, so they still hold in
    // the child at execv.
    std::vector<char*> argv;
    for (const std::string& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Taken before the fork, so times measured from startedMs include fork, exec and loading.
    program.startedMs = nowMs();
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid == 0) {
        // _exit leaves out the exit handlers and unflushed stdio output copied from the parent.
        if (chdir(launch.directory.c_str()) != 0) _exit(126);
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        unsetenv("COLUMNS");
        unsetenv("LINES");
        unsetenv("TMUX");  // the menu would not repeat multi-byte glyphs
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        // Comes after the defaults so that an entry such as TERM=dumb replaces them. putenv keeps
        // the pointer itself, which stays good because launch lives until execv.
        for (const std::string& pair : launch.setEnv) putenv(const_cast<char*>(pair.c_str()));
        // The program finds the descriptor as number 3. dup2 gives a copy without close-on-exec;
        // when it already is 3 there is no copy, so the flag is cleared by hand.
        if (launch.passFd >= 0) {
            if (launch.passFd != 3) {
                dup2(launch.passFd, 3);
                close(launch.passFd);
            } else {
                fcntl(3, F_SETFD, 0);
            }
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    program.pid = pid;
    program.master = master;
    // Kept open to ask how much input is unread. While it is open the master reports no hang-up
    // when the program exits, so the end is noticed through waitpid.
    program.slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The loops that read until nothing is left rely on this: a blocking read would hang there.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
}

// Looks in /proc for a sleep in a call that waits for input. When /proc cannot tell, it answers
// true, and the caller's other conditions decide alone.
bool waitingForInput(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::ifstream stat(path);
    std::string skip, state;
    if (!(stat >> skip)) return true;
    // The command name is in parentheses and may hold blanks.
    std::string rest((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The last parenthesis, as the name may contain some too. In " (menu) S 1" it is at 6 and the
    // state letter at 8.
    size_t close = rest.rfind(')');
    if (close == std::string::npos || close + 2 >= rest.size()) return true;
    char taskState = rest[close + 2];
    if (taskState != 'S') return false;

    std::snprintf(path, sizeof path, "/proc/%d/syscall", static_cast<int>(pid));
    std::ifstream file(path);
    long number = -1;
    std::string a0, a1, a2;
    if (!(file >> number >> a0 >> a1 >> a2)) return true;
    unsigned long arg0 = std::strtoul(a0.c_str(), nullptr, 16);
    unsigned long arg2 = std::strtoul(a2.c_str(), nullptr, 16);
    // These are x86-64 Linux call numbers; another architecture numbers its calls differently.
    switch (number) {
        case 0:
            return arg0 == 0;  // read(0, ...)
        case 7:
            // A timeout of -1 may read as 0xffffffff; the cast to int makes it -1 again. A finite
            // one, say 0x64, means the program still has something to do by itself.
            return static_cast<int>(arg2) < 0;  // poll(fds, n, -1)
        case 271:
            return arg2 == 0;  // ppoll(fds, n, NULL, ...)
        case 23:               // select: the timeout is arg 4
        case 270:
            return true;
        default:
            return false;
    }
}

namespace {

// What the emulated terminal says back goes to the program, as a real one's would.
void answer(PtyProgram& program) {
    if (program.vt.answers.empty()) return;
    // After a failed write the answers stay, to be tried again with the next output.
    if (write(program.master, program.vt.answers.data(), program.vt.answers.size()) < 0) return;
    program.vt.answers.clear();
}

// Reaps the program when it has ended.
bool endedNow(PtyProgram& program) {
    // A child can be reaped only once, so the flag guards the status already stored.
    if (program.ended) return true;
    int status = 0;
    if (waitpid(program.pid, &status, WNOHANG) != program.pid) return false;
    program.status = status;
    program.ended = true;
    return true;
}

}  // namespace

// Quiet takes three things at once: no unread input, no output for idleMs, and a program waiting
// for input. Other returns leave quiet unset. Burst times count from fromMs: sent at 1000, with
// output at 1012 and 1030, gives 12 and 30, and with idleMs 40 quiet comes no earlier than 1070.
Burst readUntilQuiet(PtyProgram& program, double fromMs, int idleMs, int limitMs,
                     const ChunkSeen& seen) {
    Burst burst;
    double lastActivity = nowMs();
    double deadline = fromMs + limitMs;
    char buffer[65536];
    for (;;) {
        pollfd watched = {program.master, POLLIN, 0};
        // The short wait lets the checks below run about every 5 ms while no output comes.
        int ready = poll(&watched, 1, 5);
        if (ready > 0 && (watched.revents & POLLIN)) {
            ssize_t got = read(program.master, buffer, sizeof buffer);
            if (got > 0) {
                double at = nowMs();
                feedVt(program.vt, buffer, static_cast<size_t>(got));
                answer(program);
                program.totalBytes += got;
                burst.bytes += got;
                if (burst.firstByteMs < 0) burst.firstByteMs = at - fromMs;
                burst.lastByteMs = at - fromMs;
                lastActivity = at;
                if (seen) seen(at - fromMs, buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            return burst;  // EIO: the program closed the terminal
        }
        if (ready > 0 && (watched.revents & (POLLHUP | POLLERR))) return burst;
        if (endedNow(program)) return burst;
        double now = nowMs();
        int unread = 0;
        // A key still in the queue means the program has yet to react, however idle it looks.
        if (program.slave >= 0) ioctl(program.slave, FIONREAD, &unread);
        if (unread == 0 && now - lastActivity >= idleMs && waitingForInput(program.pid)) {
            burst.quiet = true;
            return burst;
        }
        if (now > deadline) return burst;
    }
}

bool screenHas(const PtyProgram& program, std::string_view text) {
    const VtScreen& screen = shownScreen(program.vt);
    for (int r = 0; r < screen.rows; ++r)
        if (rowText(screen, r).find(text) != std::string::npos) return true;
    return false;
}

// Resumes after partial writes and returns the time at which writing ended, even if an error cut
// it short.
double sendKeys(PtyProgram& program, std::string_view keys) {
    size_t done = 0;
    while (done < keys.size()) {
        ssize_t put = write(program.master, keys.data() + done, keys.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            // The terminal's input queue is full: let the program read.
            char buffer[4096];
            while (read(program.master, buffer, sizeof buffer) > 0) {
            }
            usleep(1000);
        }
    }
    return nowMs();
}

// Returns the raw waitpid status, to be decoded with WIFEXITED and the like. It goes on reading
// while it waits, since a full terminal would block the program before it could exit.
int finishProgram(PtyProgram& program, int limitMs) {
    double deadline = nowMs() + limitMs;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(program.master, buffer, sizeof buffer);
        if (got > 0) {
            feedVt(program.vt, buffer, static_cast<size_t>(got));
            answer(program);
            program.totalBytes += got;
        }
        int status = 0;
        if (program.ended || waitpid(program.pid, &status, WNOHANG) == program.pid) {
            // If readUntilQuiet already reaped the program, its stored status stands.
            if (!program.ended) program.status = status;
            // What it sent last is still in the terminal: read it.
            while ((got = read(program.master, buffer, sizeof buffer)) > 0) {
                feedVt(program.vt, buffer, static_cast<size_t>(got));
                answer(program);
                program.totalBytes += got;
            }
            break;
        }
        if (nowMs() > deadline) {
            kill(program.pid, SIGKILL);
            waitpid(program.pid, &status, 0);
            program.status = status;
            break;
        }
        if (got <= 0) usleep(1000);
    }
    program.ended = true;
    close(program.master);
    program.master = -1;
    if (program.slave >= 0) close(program.slave);
    program.slave = -1;
    return program.status;
}

// Call it before finishProgram: once the process has ended the line is gone and the result is -1.
long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string navmenuPath(const char* built) {
    const char* chosen = std::getenv("NAVMENU");
    // An empty NAVMENU counts as unset.
    return chosen != nullptr && chosen[0] != '\0' ? chosen : built;
}

std::string makeDemoCopy(const std::string& sourceDir) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "navmenu-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string dir = name.data();
    // Expects a flat directory: copy_file throws on a subdirectory.
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir + "/data/demo"))
        std::filesystem::copy_file(entry.path(),
                                   std::filesystem::path(dir) / entry.path().filename());
    return dir;
}

void removeTree(const std::string& path) {
    // Passing an error_code keeps a failed removal from throwing and costing the caller its
    // figures.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
