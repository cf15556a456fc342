// The lock that keeps two programs off one serial line: a lock file in the
// system's lock directory (/run/lock, else /var/lock) named LCK.. and the
// device's name under /dev with "/" as "_" (LCK..ttyS0, LCK..pts_3), holding
// the owner's pid as ten ASCII digits right-aligned and a line feed, the form
// every dial-out program on the machine honours.
#pragma once

inline constexpr int kLockPathMax = 320;

struct LineLock {
    char path[kLockPathMax] = {};  // the lock file, empty when none is held
};

enum class LockTaken {
    Taken,     // the lock is ours
    Held,      // a live process holds it (its pid in `holder`)
    Failed,    // the lock directory refused (errno kept in `error`)
    NotAFile,  // something else than a file (a directory, a FIFO, a link) has its name
};

struct LockOutcome {
    LockTaken taken;
    long holder;  // Held: the owner's pid
    int error;    // Failed: errno
};

// The lock file's name for `device` (symbolic links followed, so two names of
// one device meet at one lock). False when the name does not fit.
bool lineLockPath(const char* device, char (&out)[kLockPathMax]);

// Takes the lock of `device`. A lock whose owner is no longer running (or
// that holds no pid at all) is stale: it is removed and the lock taken.
// Nothing at the lock's name can make it wait (a FIFO is never opened), and
// a killed ravlo's temporaries in the lock directory go first.
LockOutcome takeLineLock(const char* device, LineLock& lock);

// Removes the lock file if it is held; safe to call twice.
void releaseLineLock(LineLock& lock);
