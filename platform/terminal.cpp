// The terminal backend: shows the model with ncursesw on the terminal's
// normal screen and reads keys through the shared key wait. A hang-up or a
// terminal read that fails marks the terminal gone: nothing more is written.
#define NCURSES_WIDECHAR 1

#include "terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "backend.h"
#include "console.h"
#include "cp437.h"
#include "keywait.h"
#include "signals.h"

namespace {

struct Terminal {
    bool active = false;          // taken over and not yet given back
    bool gone = false;            // hung up or unreadable: write nothing more
    bool utf8 = false;            // the locale is UTF-8: glyphs as Unicode
    int fd = -1;                  // where ncurses writes
    FILE* out = nullptr;          // the same, for newterm
    termios found = {};           // the modes the terminal had at start
    bool colour = false;          // the terminal has colours
    bool defaultColours = false;  // use_default_colors worked: -1 is the terminal's own
    bool brightColours = false;   // 16 colours or more: bright via 8-15, not bold
    short pairs[17][9] = {};      // [fore + 1][back + 1] -> pair, 0 not yet made
    short nextPair = 1;           // the next pair number to make
    bool unicodeFits[256] = {};   // the glyph is one column wide in this locale
    Cell shown[kScreenRows][kScreenColumns] = {};  // what stdscr holds of the model
    bool shownValid = false;                       // false: push every cell, repaint all
    bool cursorShown = true;                       // the cursor as last presented
    bool tooSmall = false;                         // the size notice is shown instead of the model
    int noticeLines = 0, noticeColumns = 0;        // the size the notice names
};
Terminal tty;

// DOS colour numbers (low three bits) to ANSI ones: red/blue and cyan/brown swap.
constexpr short kAnsiColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short pairFor(short fore, short back) {
    if (fore < 0 && back < 0) return 0;
    short& pair = tty.pairs[fore + 1][back + 1];
    if (pair == 0 && tty.nextPair < COLOR_PAIRS) {
        if (init_pair(tty.nextPair, fore, back) == OK) pair = tty.nextPair++;
    }
    return pair;  // all pairs taken: the terminal's own colours
}

void cellLook(const Cell& cell, attr_t& attributes, short& pair) {
    attributes = A_NORMAL;
    pair = 0;
    if (!tty.colour) {
        // Plain text; a coloured background shows reversed, so bars stay visible.
        if (cell.back > 0) attributes = A_REVERSE;
        return;
    }
    short fore = -1, back = -1;
    if (cell.fore >= 0) {
        fore = kAnsiColour[cell.fore & 7];
        if (cell.fore >= 8) {
            if (tty.brightColours) {
                fore += 8;
            } else {
                attributes |= A_BOLD;
            }
        }
    }
    if (cell.back >= 0) back = kAnsiColour[cell.back & 7];
    if (!tty.defaultColours) {
        if (fore < 0) fore = COLOR_WHITE;
        if (back < 0) back = COLOR_BLACK;
    }
    pair = pairFor(fore, back);
}

void pushCell(int row, int column, const Cell& cell) {
    attr_t attributes;
    short pair;
    cellLook(cell, attributes, pair);
    wchar_t text[2] = {0, 0};
    if (tty.utf8 && tty.unicodeFits[cell.code]) {
        text[0] = static_cast<wchar_t>(cp437Glyph(cell.code));
    } else if (char letter = cp437LineDrawing(cell.code)) {
        text[0] = static_cast<unsigned char>(letter);
        attributes |= A_ALTCHARSET;
    } else {
        text[0] = static_cast<unsigned char>(cp437Ascii(cell.code));
    }
    cchar_t shape;
    setcchar(&shape, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row, column, &shape);  // ERR in the last cell: it is stored all the same
}

bool sameCell(const Cell& a, const Cell& b) {
    return a.code == b.code && a.fore == b.fore && a.back == b.back;
}

// Writes a terminfo string straight to the terminal, past ncurses.
char directBytes[256];
int directCount = 0;
int collectByte(int byte) {
    if (directCount < static_cast<int>(sizeof directBytes))
        directBytes[directCount++] = static_cast<char>(byte);
    return byte;
}
void sendDirect(const char* capability) {
    if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return;
    directCount = 0;
    tputs(capability, 1, collectByte);
    const char* next = directBytes;
    while (directCount > 0) {
        ssize_t written = write(tty.fd, next, static_cast<size_t>(directCount));
        if (written > 0) {
            next += written;
            directCount -= static_cast<int>(written);
        } else if (written < 0 && errno != EINTR) {
            break;
        }
    }
}

// The library entered the alternate screen inside newterm; leave it, and
// make sure neither endwin nor a resume enters or leaves it again.
void stayOnNormalScreen() {
    wrefresh(stdscr);
    wrefresh(stdscr);  // the library's first update without a clear allocates: now, not later
    char* enter = tigetstr("smcup");
    char* leave = tigetstr("rmcup");
    sendDirect(leave);
    for (char* capability : {enter, leave})
        if (capability != nullptr && capability != reinterpret_cast<char*>(-1))
            capability[0] = '\0';
    clearok(curscr, TRUE);  // the normal screen still holds the shell's text
}

void showSizeNotice() {
    if (tty.tooSmall && tty.noticeLines == LINES && tty.noticeColumns == COLS) return;
    tty.tooSmall = true;
    tty.shownValid = false;
    tty.noticeLines = LINES;
    tty.noticeColumns = COLS;
    char notice[128];
    std::snprintf(notice, sizeof notice,
                  "This program needs a terminal of at least %d x %d; this one is %d x %d.",
                  kScreenColumns, kScreenRows, COLS, LINES);
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    // Broken between words, so that a narrow terminal shows it whole.
    int row = 0, column = 0;
    for (const char* word = notice; *word != '\0';) {
        int length = static_cast<int>(std::strcspn(word, " "));
        if (column > 0 && column + 1 + length > COLS) {
            ++row;
            column = 0;
        } else if (column > 0) {
            ++column;
        }
        mvwaddnstr(stdscr, row, column, word, length);
        column += length;
        word += length;
        while (*word == ' ') ++word;
    }
    clearok(curscr, TRUE);
    wrefresh(stdscr);
}

void presentTerminal() {
    if (!tty.active || tty.gone) return;
    if (LINES < kScreenRows || COLS < kScreenColumns) {
        showSizeNotice();
        return;
    }
    if (!tty.shownValid) {
        werase(stdscr);  // whatever stood outside the model's 80 x 25 goes
        tty.tooSmall = false;
        clearok(curscr, TRUE);
    }
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            const Cell& cell = screen.cells[row][column];
            Cell& shown = tty.shown[row][column];
            if (tty.shownValid && sameCell(cell, shown)) continue;
            pushCell(row, column, cell);
            shown = cell;
        }
    }
    tty.shownValid = true;
    if (screen.cursorShown != tty.cursorShown) {
        tty.cursorShown = screen.cursorShown;
        curs_set(tty.cursorShown ? 1 : 0);
        leaveok(stdscr, tty.cursorShown ? FALSE : TRUE);
    }
    if (tty.cursorShown) wmove(stdscr, screen.row - 1, screen.column - 1);
    wrefresh(stdscr);
}

// Everything again, as after a resize or a return from the background.
void redrawAll() {
    tty.shownValid = false;
    tty.noticeLines = tty.noticeColumns = 0;
    presentTerminal();
}

// What an end at once writes: the terminal's own look and its cursor, at
// the start of a line below the screen.
void prepareSuddenEnd() {
    directCount = 0;
    for (const char* name : {"sgr0", "cnorm"}) {
        char* capability = tigetstr(name);
        if (capability != nullptr && capability != reinterpret_cast<char*>(-1))
            tputs(capability, 1, collectByte);
    }
    char* moveCursor = tigetstr("cup");
    if (moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1))
        tputs(tiparm(moveCursor, (LINES < kScreenRows ? LINES : kScreenRows) - 1, 0), 1,
              collectByte);
    collectByte('\r');
    collectByte('\n');
    prepareTerminalRestore(tty.fd, tty.found, directBytes, directCount);
}

void takeNewSize() {
    winsize size = {};
    if (ioctl(tty.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    prepareSuddenEnd();
}

void stopTerminal() {
    if (!tty.active) return;
    tty.active = false;
    if (tty.gone) {
        restoreTerminal();  // no output: on a dead line it could block or fail
        return;
    }
    endwin();
    // The next program's output goes on where this one's cursor stood.
    char* moveCursor = tigetstr("cup");
    if (!tty.tooSmall && moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1))
        sendDirect(tiparm(moveCursor, screen.row - 1, screen.column - 1));
    restoreTerminal();
}

// The terminal again after stopTerminal, drawn whole at the next present.
void retakeTerminal() {
    startKeyWait(true, tty.utf8);
    if (tty.active || tty.gone) return;
    tty.active = true;
    reset_prog_mode();
    tty.cursorShown = true;  // endwin showed it
    curs_set(1);
    takeNewSize();
    tty.shownValid = false;
    tty.noticeLines = tty.noticeColumns = 0;
}

constexpr ConsoleBackend terminalBackend = {presentTerminal, nextDecodedKey, stopTerminal,
                                            retakeTerminal};

SCREEN* openScreen() {
    SCREEN* opened = newterm(nullptr, tty.out, stdin);
    if (opened == nullptr) opened = newterm("vt100", tty.out, stdin);  // unknown TERM
    return opened;
}

}  // namespace

bool terminalTooSmall() { return tty.tooSmall; }

void markTerminalGone() { tty.gone = true; }

void suspendTerminal() {
    endwin();
    raise(SIGSTOP);
    continueSeen = 0;
    takeNewSize();
    redrawAll();  // the first refresh after endwin takes the terminal again
}

void resumeTerminal() {
    reset_prog_mode();
    takeNewSize();
    redrawAll();
}

void resizeTerminal() {
    takeNewSize();
    redrawAll();
}

const ConsoleBackend* startTerminalBackend() {
    bool utf8 = localeIsUtf8();
    // Standard output may be redirected; the screen then goes to the terminal itself.
    tty.fd =
        isatty(STDOUT_FILENO) ? STDOUT_FILENO : open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty.fd < 0) return startPipedBackend();
    tty.out = tty.fd == STDOUT_FILENO ? stdout : fdopen(tty.fd, "w");
    tcgetattr(tty.fd, &tty.found);
    startKeyWait(true, utf8);
    if (tty.out == nullptr || openScreen() == nullptr) {
        return startPipedBackend();
    }
    tty.active = true;
    tty.gone = false;
    tty.utf8 = utf8;
    for (int code = 0; code < 256; ++code)
        tty.unicodeFits[code] = wcwidth(static_cast<wchar_t>(cp437Glyph(code))) == 1;

    cbreak();  // Ctrl-C and Ctrl-Z still signal
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    typeahead(-1);  // a typed key must not cut a screen update short
    if (has_colors() && start_color() == OK) {
        tty.colour = true;
        tty.defaultColours = use_default_colors() == OK;
        tty.brightColours = COLORS >= 16;
    }
    // Every pair made now, where the terminal has room for them all, so that
    // no later frame has to allocate one.
    int lastFore = tty.brightColours ? 15 : 7;
    if (tty.colour && (lastFore + 2) * 9 < COLOR_PAIRS) {
        for (short fore = tty.defaultColours ? -1 : 0; fore <= lastFore; ++fore)
            for (short back = tty.defaultColours ? -1 : 0; back <= 7; ++back) pairFor(fore, back);
    }
    curs_set(1);
    stayOnNormalScreen();
    tty.shownValid = false;
    prepareSuddenEnd();
    return &terminalBackend;
}
