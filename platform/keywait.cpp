#include "keywait.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "backend.h"
#include "clock.h"
#include "console.h"
#include "keys.h"
#include "linefile.h"
#include "signals.h"

namespace {

KeyDecoder decoder;
bool onTerminal = false;
bool inputEnded = false;
bool onlyBreak = false;
constexpr int kQueueMax = 256;
unsigned char queue[kQueueMax];
int queueStart = 0, queueEnd = 0;

// Queues a decoded key; while the terminal is too small only Ctrl-C counts.
void queueCodes(const unsigned char* codes, int count) {
    bool ignoring = onTerminal && onlyBreak;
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
}

// A signal that came, as an event; kNothing when none did.
KeyEventKind signalEvent() {
    if (endingSignal != 0) return KeyEventKind::kEnd;
    if (!onTerminal) return KeyEventKind::kNothing;
    if (suspendSeen) {
        suspendSeen = 0;
        return KeyEventKind::kSuspend;
    }
    if (continueSeen) {
        continueSeen = 0;
        return KeyEventKind::kContinue;
    }
    if (resizeSeen) {
        resizeSeen = 0;
        return KeyEventKind::kResize;
    }
    return KeyEventKind::kNothing;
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
    // Bytes read apart from the last are typed apart from it.
    keyGapPassed(decoder);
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
    onlyBreak = false;
    queueStart = queueEnd = 0;
    catchSignals(terminal);
}

int awaitCursorReports(int count, int timeoutMs, int* columns) {
    long end = monotonicMs() + timeoutMs;
    while (decoder.reports < count && !inputEnded) {
        long left = end - monotonicMs();
        if (left <= 0) break;
        readInput(static_cast<int>(left));
    }
    int came = decoder.reports < count ? decoder.reports : count;
    for (int i = 0; i < came; ++i) columns[i] = decoder.reportColumns[i];
    return came;
}

bool keyWaiting() {
    if (queueStart == queueEnd && !inputEnded) readInput(0);
    return queueStart < queueEnd || (onTerminal && inputEnded);
}

void onlyBreakCounts(bool only) { onlyBreak = only; }

KeyEvent nextKeyEvent(bool wait) {
    for (;;) {
        KeyEventKind signal = signalEvent();
        if (signal == KeyEventKind::kEnd) return {signal, signalStatus(endingSignal)};
        if (signal != KeyEventKind::kNothing) return {signal, 0};
        // A terminal that gives end of input has hung up, whether or not the
        // SIGHUP reaches us (it goes to the session's leader): keys typed
        // before count for nothing; piped keys are all taken first.
        if (onTerminal && inputEnded) return {KeyEventKind::kInputEnded, 0};
        if (breakPending) return {KeyEventKind::kKey, kKeyBreak};
        if (queueStart < queueEnd) {
            int code = queue[queueStart++];
            if (queueStart == queueEnd) queueStart = queueEnd = 0;
            return {KeyEventKind::kKey, code};
        }
        if (inputEnded) return {KeyEventKind::kInputEnded, 0};
        if (!wait) return {};
        readInput(keyWaitTimeout(decoder));
    }
}
