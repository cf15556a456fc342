#include "keywait.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "backend.h"
#include "console.h"
#include "keys.h"
#include "linefile.h"
#include "signals.h"
#include "terminal.h"

namespace {

KeyDecoder decoder;
bool onTerminal = false;
bool inputEnded = false;
constexpr int kQueueMax = 256;
unsigned char queue[kQueueMax];
int queueStart = 0, queueEnd = 0;

// Queues a decoded key; while the terminal is too small only Ctrl-C counts.
void queueCodes(const unsigned char* codes, int count) {
    bool ignoring = onTerminal && terminalTooSmall();
    for (int i = 0; i < count; ++i) {
        if (ignoring && codes[i] != kKeyBreak) {
            if (codes[i] == kExtended) ++i;
            continue;
        }
        if (queueEnd < kQueueMax) queue[queueEnd++] = codes[i];
    }
}

void endOfInput() {
    unsigned char codes[kMaxKeyCodes];
    queueCodes(codes, decodeKeyPause(decoder, codes));
    inputEnded = true;
    if (!onTerminal) return;
    // A terminal that gives end of input has hung up, whether or not the
    // SIGHUP reaches us (it goes to the session's leader): the line dropped.
    markTerminalGone();
    endingSignal = SIGHUP;
}

void actOnSignals() {
    if (endingSignal != 0) {
        // Output the user stopped (Ctrl-S) must not hold up the end.
        if (onTerminal) resumeOutput(STDIN_FILENO);
        endProgram(signalStatus(endingSignal));
    }
    if (!onTerminal) return;
    if (suspendSeen) {
        suspendSeen = 0;
        suspendTerminal();
    }
    if (continueSeen) {
        continueSeen = 0;
        resumeTerminal();
    }
    if (resizeSeen) {
        resizeSeen = 0;
        resizeTerminal();
    }
}

// Waits up to `timeout` ms (-1: no limit, 0: not at all) for input or a
// signal and decodes what came. Only a wait that could last ends a pending
// ESC or sequence when nothing came.
void readInput(int timeout) {
    int wakeFd = signalWakeFd();
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (timeout != 0) setWaitingForKey(true);  // a signal from here on is acted on at the next turn
    int ready = poll(watched, wakeFd >= 0 && timeout != 0 ? 2 : 1, timeout);
    if (timeout != 0) setWaitingForKey(false);
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) endOfInput();
        return;
    }
    if (ready == 0) {
        if (timeout == 0) return;
        unsigned char codes[kMaxKeyCodes];  // nothing more came: a lone ESC is the ESC key
        queueCodes(codes, decodeKeyPause(decoder, codes));
        return;
    }
    if (timeout != 0 && watched[1].revents != 0) drainSignalPipe();
    if (watched[0].revents == 0) return;

    // At most what the queue can take, whatever the bytes decode to.
    unsigned char bytes[kQueueMax / kMaxKeyCodes];
    ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        endOfInput();
        return;
    }
    for (ssize_t i = 0; i < count; ++i) {
        unsigned char codes[kMaxKeyCodes];
        queueCodes(codes, decodeKeyByte(decoder, bytes[i], codes));
    }
}

}  // namespace

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

void startKeyWait(bool terminal, bool utf8) {
    startKeyDecoder(decoder, utf8);
    onTerminal = terminal;
    inputEnded = false;
    queueStart = queueEnd = 0;
    catchSignals(terminal);
}

bool keyWaiting() {
    if (queueStart == queueEnd && !inputEnded) readInput(0);
    return queueStart < queueEnd;
}

int nextDecodedKey() {
    for (;;) {
        actOnSignals();
        if (breakPending) return kKeyBreak;
        if (queueStart < queueEnd) {
            int code = queue[queueStart++];
            if (queueStart == queueEnd) queueStart = queueEnd = 0;
            return code;
        }
        if (inputEnded) return -1;
        if (onTerminal) presentDeferred();
        readInput(keyWaitTimeout(decoder));
    }
}
