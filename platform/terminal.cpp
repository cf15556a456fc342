// The terminal backend: the terminal's modes and size, and the model shown
// through the presenter on the terminal's normal screen, one write() per
// update. Keys come through the shared key wait. A hang-up or a terminal read
// that fails marks the terminal gone: nothing more is written to it.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "console.h"
#include "keywait.h"
#include "presenter/presenter.h"
#include "programend.h"
#include "signals.h"
#include "terminfo.h"

namespace {

constexpr int kLeastRows = kScreenRows - 1;  // one row of the model may be left out
// How long the first update waits for the answer to the REP probe; a
// terminal that says nothing by then gets no REP.
constexpr int kProbeWaitMs = 300;

struct Terminal {
    bool active = false;                    // taken over and not yet given back
    bool gone = false;                      // hung up or unreadable: write nothing more
    bool utf8 = false;                      // the locale is UTF-8
    int fd = -1;                            // where the screen goes
    termios found = {};                     // the modes the terminal had at start
    termios program = {};                   // the modes while the program runs
    TermInfo info;                          // its capabilities
    int columns = 0, rows = 0;              // its size
    bool tooSmall = false;                  // the size notice is shown instead of the model
    int noticeColumns = 0, noticeRows = 0;  // the size the notice names
    int firstRow = 1;                       // the model's row shown on the terminal's first
    bool deferred = false;                  // an update was put off for keys already waiting
    int probeReports = 0;                   // the REP probe's answers still awaited
};
Terminal tty;

void writeComposed() {
    int count = 0;
    const char* next = composedBytes(count);
    while (count > 0 && !tty.gone) {
        ssize_t written = write(tty.fd, next, static_cast<size_t>(count));
        if (written > 0) {
            next += written;
            count -= static_cast<int>(written);
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        }
    }
    clearComposed();
}

void takeSize() {
    winsize size = {};
    if (ioctl(tty.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        tty.columns = size.ws_col;
        tty.rows = size.ws_row;
    } else {
        tty.columns = tty.info.entryColumns > 0 ? tty.info.entryColumns : kScreenColumns;
        tty.rows = tty.info.entryLines > 0 ? tty.info.entryLines : kScreenRows;
    }
}

// What an end at once (a signal in any state) writes: the terminal's own look
// and cursor, at the start of a line below the screen. Again whenever the
// terminal is taken or its size changes.
void prepareSuddenEnd() {
    char bytes[kRestoreBytesMax];
    int rows = tty.rows < kScreenRows ? tty.rows : kScreenRows;
    int count = composeSuddenEnd(bytes, sizeof bytes, rows);
    prepareTerminalRestore(tty.fd, tty.found, bytes, count);
}

// Sentences on lines of their own, each broken between words to the width.
void showSizeNotice() {
    if (tty.tooSmall && tty.noticeRows == tty.rows && tty.noticeColumns == tty.columns) return;
    tty.tooSmall = true;
    onlyBreakCounts(true);
    tty.noticeRows = tty.rows;
    tty.noticeColumns = tty.columns;
    char sentences[3][128];
    std::snprintf(sentences[0], sizeof sentences[0],
                  "This program needs a terminal of at least %d x %d; this one is %d x %d.",
                  kScreenColumns, kScreenRows, tty.columns, tty.rows);
    std::snprintf(sentences[1], sizeof sentences[1],
                  "At %d x %d it shows all but one row of its screen.", kScreenColumns, kLeastRows);
    std::snprintf(sentences[2], sizeof sentences[2],
                  "Make the terminal larger, or press Ctrl-C to leave.");
    static char lines[32][128];
    const char* shown[32];
    int count = 0;
    for (const char* sentence : {sentences[0], sentences[1], sentences[2]}) {
        int length = 0;
        for (const char* word = sentence; *word != '\0' && count < 32;) {
            int wordLength = static_cast<int>(std::strcspn(word, " "));
            if (length > 0 && length + 1 + wordLength > tty.columns) {
                lines[count][length] = '\0';
                shown[count] = lines[count];
                ++count;
                length = 0;
            }
            if (count == 32) break;
            if (length > 0) lines[count][length++] = ' ';
            int room = static_cast<int>(sizeof lines[count]) - 1 - length;
            int take = wordLength < room ? wordLength : room;
            std::memcpy(lines[count] + length, word, static_cast<size_t>(take));
            length += take;
            word += wordLength;
            while (*word == ' ') ++word;
        }
        if (length > 0 && count < 32) {
            lines[count][length] = '\0';
            shown[count] = lines[count];
            ++count;
        }
    }
    composeNotice(shown, count < tty.rows ? count : tty.rows);
}

// `last`: the update before the terminal is given back.
void presentNow(bool last = false) {
    tty.deferred = false;
    if (!tty.active || tty.gone) return;
    if (tty.probeReports > 0) {
        // Asked at start: the program's start-up ran while the answer travelled.
        int columns[2] = {};
        int came = awaitCursorReports(tty.probeReports, kProbeWaitMs, columns);
        settleRepeat(columns, came);
        tty.probeReports = 0;
    }
    if (tty.columns < kScreenColumns || tty.rows < kLeastRows) {
        showSizeNotice();
    } else {
        tty.tooSmall = false;
        onlyBreakCounts(false);
        int rowCount = tty.rows >= kScreenRows ? kScreenRows : kLeastRows;
        // One row short: the menu leaves out its last row, a scrolling screen
        // the row farthest from its cursor.
        tty.firstRow = rowCount == kScreenRows || !screen.cursorShown || screen.row < kScreenRows
                           ? 1
                           : kScreenRows - rowCount + 1;
        if (last)
            composeLastUpdate(screen, tty.firstRow, rowCount);
        else
            composeUpdate(screen, tty.firstRow, rowCount);
    }
    writeComposed();
}

void giveScreenBack(CursorEnd end, const char* message);

// Ctrl-Z: the terminal goes back to the shell until the job is continued
// (the continue that ends the stop is taken as seen).
void suspendTerminal();
// Stopped by someone else and continued: the shell may have reset the modes.
void resumeTerminal();
// The window changed size: everything is shown again.
void resizeTerminal();

// Keys already typed are applied to the model first: one update for them all.
void presentTerminal() {
    if (!tty.active || tty.gone) return;
    if (keyWaiting()) {
        tty.deferred = true;
        return;
    }
    presentNow();
}

// Everything again, as after a resize or a return from the background.
void redrawAll() {
    forgetShown(tty.columns, tty.rows);
    tty.noticeRows = tty.noticeColumns = 0;
    tty.tooSmall = false;
    presentNow();
}

void giveScreenBack(CursorEnd end, const char* message) {
    composeRestore(screen, tty.firstRow, end);
    if (message != nullptr) {
        composeText(message);
        composeText("\r\n");
    }
    writeComposed();
    restoreTerminal();
}

void stopTerminal(bool abnormal, const char* message) {
    if (!tty.active) return;
    if (tty.gone) {
        // No output: on a dead line it could block or fail. The modes cost nothing.
        tty.active = false;
        restoreTerminal();
        return;
    }
    presentNow(true);
    tty.active = false;
    giveScreenBack(abnormal ? CursorEnd::kCleanLine : CursorEnd::kModelCursor, message);
}

// The terminal again after stopTerminal, drawn whole at the next present.
void retakeTerminal() {
    startKeyWait(true, tty.utf8);
    if (tty.active || tty.gone) return;
    tty.active = true;
    tcsetattr(tty.fd, TCSADRAIN, &tty.program);
    takeSize();
    prepareSuddenEnd();
    forgetShown(tty.columns, tty.rows);
    tty.tooSmall = false;
    tty.noticeRows = tty.noticeColumns = 0;
}

// Acts on what the key wait gives until it gives a key; an update put off for
// keys already waiting is made before the wait blocks.
int nextTerminalKey() {
    for (;;) {
        KeyEvent event = nextKeyEvent(!tty.deferred);
        switch (event.kind) {
            case KeyEventKind::kKey:
                return event.value;
            case KeyEventKind::kNothing:
                presentNow();
                break;
            case KeyEventKind::kInputEnded:
                // The line dropped: nothing more is written.
                tty.gone = true;
                endingSignal = SIGHUP;
                [[fallthrough]];
            case KeyEventKind::kEnd:
                // Output the user stopped (Ctrl-S) must not hold up the end.
                resumeOutput(STDIN_FILENO);
                endProgram(signalStatus(endingSignal));
            case KeyEventKind::kSuspend:
                suspendTerminal();
                break;
            case KeyEventKind::kContinue:
                resumeTerminal();
                break;
            case KeyEventKind::kResize:
                resizeTerminal();
                break;
        }
    }
}

constexpr ConsoleBackend terminalBackend = {presentTerminal, nextTerminalKey, stopTerminal,
                                            retakeTerminal};

// The modes the programs run in: keys one by one and unechoed, Ctrl-C, Ctrl-Z
// and Ctrl-\ still signals (and an interrupt keeps the keys typed before it),
// CR as CR, line feeds out as they are.
termios programModes(const termios& found) {
    termios modes = found;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void suspendTerminal() {
    if (!tty.gone) giveScreenBack(CursorEnd::kCleanLine, nullptr);
    raise(SIGSTOP);
    continueSeen = 0;
    resumeTerminal();
}

void resumeTerminal() {
    tcsetattr(tty.fd, TCSADRAIN, &tty.program);
    takeSize();
    prepareSuddenEnd();
    redrawAll();
}

void resizeTerminal() {
    takeSize();
    prepareSuddenEnd();
    redrawAll();
}

}  // namespace

const ConsoleBackend* startTerminalBackend(StartColours colours, bool linesAllowed) {
    bool utf8 = localeIsUtf8();
    // Standard output may be redirected; the screen then goes to the terminal itself.
    tty.fd =
        isatty(STDOUT_FILENO) ? STDOUT_FILENO : open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty.fd < 0) return startPipedBackend();
    if (!loadTermInfo(tty.info, nullptr, tty.fd) && !loadTermInfo(tty.info, "vt100", tty.fd))
        return startPipedBackend();
    if (tty.info.cursorAddress == nullptr) {
        if (linesAllowed) {
            if (tty.fd != STDOUT_FILENO) close(tty.fd);
            return nullptr;
        }
        // Nothing has touched the screen yet, and nothing will.
        const char* term = std::getenv("TERM");
        std::fprintf(stderr,
                     "This program needs a terminal that can place the cursor; "
                     "TERM=%s cannot.\n",
                     term != nullptr ? term : "");
        endProgram(kStatusNoScreen);
    }
    tcgetattr(tty.fd, &tty.found);
    startKeyWait(true, utf8);
    tty.program = programModes(tty.found);
    tcsetattr(tty.fd, TCSADRAIN, &tty.program);
    takeSize();
    PresenterOptions options;
    options.utf8 = utf8;
    options.ownColours = colours == StartColours::kLightGreyOnBlack;
    startPresenter(tty.info, options, tty.columns, tty.rows);
    // Whether REP works is asked of the terminal itself, whatever TERM says.
    tty.probeReports = composeRepeatProbe();
    writeComposed();
    prepareSuddenEnd();
    tty.active = true;
    tty.gone = false;
    tty.utf8 = utf8;
    tty.tooSmall = false;
    tty.deferred = false;
    return &terminalBackend;
}
