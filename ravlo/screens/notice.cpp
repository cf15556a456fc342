#include "screens/notice.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "children.h"
#include "console.h"
#include "heldsignals.h"
#include "programend.h"
#include "ttyowner.h"
#include "writeall.h"

namespace {

void show(const char* text) { writeAll(STDOUT_FILENO, text, std::strlen(text)); }

// Waits for a key, with the terminal (when it is one) reading single keys
// unechoed; its modes come back before ravlo goes on or ends.
void waitForKey() {
    makeUserTerminalSingleKeys();
    int status = -1;  // -1 while waiting, 0 once a key came
    while (status < 0) {
        // The line's hang-up counts too: its lock must not wait for a key.
        pollfd watched[3] = {
            {STDIN_FILENO, POLLIN, 0}, {heldSignalFd(), POLLIN, 0}, {watchedLine(), 0, 0}};
        poll(watched, 3, -1);
        if (watched[2].revents & (POLLHUP | POLLERR)) {
            giveUserTerminalBack();
            lineHungUp();
        }
        if (watched[1].revents != 0) {
            // A hang-up or SIGTERM ends ravlo inside; Ctrl-C ends it here.
            if (takeHeldSignals(0) == SIGINT) status = kStatusBreak;
            continue;
        }
        if (watched[0].revents == 0) continue;
        char bytes[64];
        ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);  // an escape sequence whole
        if (count > 0 && std::memchr(bytes, 3, static_cast<size_t>(count)) != nullptr) {
            status = kStatusBreak;  // Ctrl-C as a byte: a pipe, or a terminal without signals
        } else if (count > 0) {
            status = 0;
        } else if (count == 0) {
            status = kStatusInputEnded;
        }
    }
    giveUserTerminalBack();
    if (status == kStatusBreak) show("^C\r\n");
    if (status != 0) endProgram(status);
    show("\r\n");
}

}  // namespace

void sayLine(const char* text) {
    show("\r\n");
    show(text);
    show("\r\n");
}

void sayAndWait(const char* text) {
    // One line of the 80 columns, whatever the text.
    constexpr size_t kRoom = kScreenColumns - 1 - sizeof " Press a key." + 1;
    char line[kScreenColumns + 1];
    size_t length = std::strlen(text);
    if (length > kRoom) {
        std::snprintf(line, sizeof line, "%.*s...", static_cast<int>(kRoom - 3), text);
    } else {
        std::snprintf(line, sizeof line, "%s", text);
    }
    show("\r\n");
    show(line);
    show(" Press a key.");
    waitForKey();
}

void sayWholeAndWait(const char* text) {
    show("\r\n");
    show(text);
    show(" Press a key.");
    waitForKey();
}
