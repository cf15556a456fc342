// A serial line for tests: the Hayes modem emulator (hayesmodem) at the far
// end of a socat pseudo-terminal pair, the port end for the program under
// test; its dialled host runs a real shell. Started and stopped by the test;
// nothing is left running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct TestLine {
    std::string dir;      // holds the links, the host log, the ready mark
    std::string port;     // the device the program opens
    std::string hostLog;  // every byte the host received
    pid_t modem = -1;
};

// Starts the modem and its cable in `dir` with the modem's extra options
// (hayesmodem's --dial, --mute ...); the host's shell is bash with the
// prompt "$ ". False when either did not come up.
bool startTestLine(TestLine& line, const std::string& dir,
                   const std::vector<std::string>& modemOptions = {});
// Stops the modem (which ends the cable) and waits for it.
void stopTestLine(TestLine& line);
