/*
 * Runs the modem emulator as a child process for a test. startTestLine fills in the TestLine,
 * spawns the modem and waits for its ready file, which appears once the cable is open.
 * stopTestLine uses the stored pid, so it is needed after a failed start too.
 */
#include "testline.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testing.h"

namespace {

// Generous: the deadline only bounds a modem that never comes up, and a
// loaded machine may take seconds to start one.
bool waitFor(const std::string& path) {
    // 3000 waits of 10 ms, about 30 seconds at most.
    for (int i = 0; i < 3000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

pid_t spawn(const std::vector<std::string>& args) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test ended from outside (a timeout) takes its modem with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent pid shows it.
        if (getppid() != parent) _exit(1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// SIGTERM, and SIGKILL should the modem not end within seconds.
void end(pid_t& pid) {
    // Makes a second stop harmless, and keeps -1 from kill, where it means every process that may
    // be signalled.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        // Nonzero is either the reaped child or an error such as no such child; both end the wait.
        if (waitpid(pid, nullptr, WNOHANG) != 0) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

}  // namespace

bool startTestLine(TestLine& line, const std::string& dir,
                   const std::vector<std::string>& modemOptions) {
    line.dir = dir;
    line.port = dir + "/port";
    line.hostLog = dir + "/host.log";
    // A mark left by an earlier run in this directory would end the wait at once.
    std::filesystem::remove(dir + "/ready");
    std::vector<std::string> args = {builtProgram("hayesmodem"),
                                     "--port",
                                     line.port,
                                     "--host-log",
                                     line.hostLog,
                                     "--ready",
                                     dir + "/ready",
                                     "--connect-delay",
                                     "50"};
    // Placed after the defaults, so a repeated option such as --connect-delay wins, and before the
    // "--" that ends the modem's options.
    args.insert(args.end(), modemOptions.begin(), modemOptions.end());
    args.insert(args.end(), {"--", "env", "PS1=$ ", "bash", "--login", "--noprofile", "--norc"});
    line.modem = spawn(args);
    return waitFor(dir + "/ready");
}

void stopTestLine(TestLine& line) { end(line.modem); }
