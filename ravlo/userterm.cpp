/*
 * Turns the user's terminal raw and back, and passes bytes between it and the loops that poll it.
 * Output goes through toUser, which notes whether the last byte ended a line, so that sayStatus
 * knows when to break off an unfinished one. Once a read finds the keys ended, userKeyFd gives -1
 * and waitUserKey stops.
 */
#include "userterm.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "heldsignals.h"
#include "ttyowner.h"
#include "writeall.h"

namespace {

bool started = false;
bool keysEnded = false;   // standard input reached its end: no more keys
bool atLineStart = true;  // the last byte the user was sent ended a line

}  // namespace

void startUserTerminal() {
    if (started) return;
    makeUserTerminalRaw();
    started = true;
}

void stopUserTerminal() {
    if (!started) return;
    giveUserTerminalBack();
    started = false;
}

int userKeyFd() { return keysEnded ? -1 : STDIN_FILENO; }
int userSignalFd() { return heldSignalFd(); }
void noteKeysEnded() { keysEnded = true; }
bool interruptTaken() { return takeHeldSignals(0) == SIGINT; }

void toUser(const void* bytes, int count) {
    const char* at = static_cast<const char*>(bytes);
    if (count > 0) atLineStart = at[count - 1] == '\n';
    if (count > 0) writeAll(STDOUT_FILENO, at, static_cast<size_t>(count));
}

void sayStatus(const char* format, ...) {
    char text[240];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the length the whole text needed: one of 300 characters is cut to the 239
    // kept.
    if (length >= static_cast<int>(sizeof text)) length = sizeof text - 1;
    char line[260];
    int n = std::snprintf(line, sizeof line, "%sravlo: %.*s\r\n", atLineStart ? "" : "\r\n", length,
                          text);
    toUser(line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1);
}

int waitUserKey() {
    while (userKeyFd() >= 0) {
        pollfd watch[2] = {{userKeyFd(), POLLIN, 0}, {userSignalFd(), POLLIN, 0}};
        poll(watch, 2, -1);
        // Signals come before keys: SIGINT wins over a key that is already waiting.
        if (watch[1].revents != 0 && interruptTaken()) return -1;
        if (watch[0].revents == 0) continue;
        int key = readUserKey();
        if (key >= 0) return key;
    }
    return -1;
}

int readUserKey() {
    unsigned char key;
    ssize_t got = read(STDIN_FILENO, &key, 1);
    if (got == 1) return key;
    // EINTR and EAGAIN only mean no key yet; any other failure ends the keys for good.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) noteKeysEnded();
    return -1;
}
