// What ravlo started ends with it, even when ravlo is killed outright
// (SIGKILL): a small process of ravlo's own, which holds nothing else, hears
// of each child's process group and, once ravlo is gone (the socket from it
// ends), hangs that group up, as a terminal that hung up would.
#pragma once

#include <sys/types.h>

// Starts the keeper, once; later calls do nothing.
void startKeeper();

// The process group of the child that runs now (0: none).
void keepGroup(pid_t group);

// At ravlo's own end, once what it started is over: the keeper is told to
// hang nothing up and waited for, so that nothing of ravlo's outlives it.
void stopKeeper();
