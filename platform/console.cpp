// The screen model and the operations on it. Backends only present it.
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "backend.h"
#include "cp437.h"
#include "keywait.h"
#include "linefile.h"
#include "writeall.h"

Screen screen;
volatile std::sig_atomic_t breakPending = 0;

namespace {

const ConsoleBackend* backend = nullptr;
bool stopped = false;
ConsoleFace face = ConsoleFace::kScreen;
bool lines = false;  // the console shows plain lines

// Plain lines on their way to standard output, sent before each key wait.
char linesOut[1024];
int linesLength = 0;
bool linesUtf8 = false;
bool linesAtStart = true;     // the terminal's cursor is at the start of a line
int linesFd = STDOUT_FILENO;  // the terminal, also when standard output is redirected

void flushLines() {
    if (linesLength > 0) writeAll(linesFd, linesOut, static_cast<size_t>(linesLength));
    linesLength = 0;
}

void emitByte(char byte) {
    if (linesLength == static_cast<int>(sizeof linesOut)) flushLines();
    linesOut[linesLength++] = byte;
    linesAtStart = byte == '\n';
}

// Never a control code: a code outside printable ASCII goes out as its glyph.
void emitCode(unsigned char code) {
    if (code >= 0x20 && code < 0x7F) return emitByte(static_cast<char>(code));
    if (!linesUtf8) return emitByte(cp437Ascii(code));
    char32_t c = cp437Glyph(code);
    if (c < 0x80) return emitByte(static_cast<char>(c));  // NUL shows as a blank
    if (c < 0x800) {
        emitByte(static_cast<char>(0xC0 | (c >> 6)));
    } else {
        emitByte(static_cast<char>(0xE0 | (c >> 12)));
        emitByte(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    }
    emitByte(static_cast<char>(0x80 | (c & 0x3F)));
}

// The scripted backend: keys from a list, nothing shown.
const unsigned char* scriptKeys = nullptr;
int scriptCount = 0;
int scriptNext = 0;

void presentNothing() {}
void stopNothing(bool, const char*) {}
int nextScriptedKey() { return scriptNext < scriptCount ? scriptKeys[scriptNext++] : -1; }
void retakeNothing() {}
constexpr ConsoleBackend scriptedBackend = {presentNothing, nextScriptedKey, stopNothing,
                                            retakeNothing};

void resetModel() { screen = Screen{}; }

Cell blankCell() {
    Cell cell;
    cell.code = ' ';
    cell.fore = static_cast<signed char>(screen.fore);
    cell.back = static_cast<signed char>(screen.back);
    return cell;
}

void scrollWindowUp() {
    for (int row = screen.top; row < screen.bottom; ++row)
        for (int column = screen.left; column <= screen.right; ++column)
            screen.cells[row - 1][column - 1] = screen.cells[row][column - 1];
    for (int column = screen.left; column <= screen.right; ++column)
        screen.cells[screen.bottom - 1][column - 1] = blankCell();
}

void stopWith(bool abnormal, const char* message) {
    if (backend == nullptr || stopped) return;
    stopped = true;
    if (lines && !linesAtStart) emitByte('\n');  // the shell's prompt on a line of its own
    flushLines();
    backend->stop(abnormal, message);                    // which shows the model a last time
    if (backend == &scriptedBackend) backend = nullptr;  // a test may start another
}

// Ctrl-Break: "^C" and a line end at the cursor, then status 255. With the
// cursor hidden there is no place for it on the screen: the screen stays
// whole and "^C" stands on a line below it.
[[noreturn]] void breakProgram() {
    breakPending = 0;
    if (lines) {
        emitByte('\n');  // the terminal has echoed the ^C itself, if it echoes at all
        endProgram(kStatusBreak);
    }
    if (!screen.cursorShown) stopWith(true, "^C");
    writeChar('^');
    writeChar('C');
    newLine();
    endProgram(kStatusBreak);
}

void checkBreak() {
    if (breakPending) breakProgram();
}

void modelNewLine() {
    screen.column = screen.left;
    if (screen.row < screen.bottom) {
        ++screen.row;
    } else {
        scrollWindowUp();
    }
}

}  // namespace

void chooseConsoleFace(ConsoleFace chosen) { face = chosen; }

ConsoleFace chosenConsoleFace() { return face; }

bool showingLines() { return lines && backend != nullptr; }

void startConsole(StartColours colours) {
    if (backend != nullptr && !stopped) return;
    resetModel();
    breakPending = 0;
    if (backend != nullptr) {
        stopped = false;
        linesAtStart = true;  // what ran in between ended its lines
        backend->retake();
        return;
    }
    stopped = false;
    lines = false;
    if (!isatty(STDIN_FILENO)) {
        backend = startPipedBackend();
        return;
    }
    if (face != ConsoleFace::kLines)
        backend = startTerminalBackend(colours, face == ConsoleFace::kScreenOrLines);
    if (face == ConsoleFace::kLines || backend == nullptr) {
        // Keys as the terminal's own line mode hands them over; nothing drawn.
        backend = startPipedBackend();
        lines = true;
        linesUtf8 = localeIsUtf8();
        linesAtStart = true;
        // As the full screen does: to the terminal, where standard output is not it.
        if (!isatty(STDOUT_FILENO)) linesFd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (linesFd < 0) linesFd = STDOUT_FILENO;
    }
}

void startScriptedConsole(const unsigned char* keys, int count) {
    resetModel();
    lines = face == ConsoleFace::kLines;
    linesFd = STDOUT_FILENO;
    linesUtf8 = false;
    linesLength = 0;
    linesAtStart = true;
    scriptKeys = keys;
    scriptCount = count;
    scriptNext = 0;
    breakPending = 0;
    stopped = false;
    backend = &scriptedBackend;
}

void stopConsole(bool abnormal) { stopWith(abnormal, nullptr); }

void setWindow(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
        top > bottom)
        return;
    screen.left = left;
    screen.top = top;
    screen.right = right;
    screen.bottom = bottom;
    screen.column = left;
    screen.row = top;
}

void clearWindow() {
    if (screen.left == 1 && screen.top == 1 && screen.right == kScreenColumns &&
        screen.bottom == kScreenRows)
        clearFocus();
    for (int row = screen.top; row <= screen.bottom; ++row)
        for (int column = screen.left; column <= screen.right; ++column)
            screen.cells[row - 1][column - 1] = blankCell();
    screen.column = screen.left;
    screen.row = screen.top;
}

void moveTo(int column, int row) {
    int x = screen.left + column - 1;
    int y = screen.top + row - 1;
    if (column < 1 || row < 1 || x > screen.right || y > screen.bottom) return;
    screen.column = x;
    screen.row = y;
}

void setTextColor(int color) { screen.fore = color & 15; }

void setBackColor(int color) { screen.back = color & 7; }

void writeChar(unsigned char code) {
    checkBreak();
    if (lines) emitCode(code);
    Cell& cell = screen.cells[screen.row - 1][screen.column - 1];
    cell = blankCell();
    cell.code = code;
    if (screen.column < screen.right) {
        ++screen.column;
    } else {
        newLine();
    }
}

void writeText(std::string_view text) {
    for (char c : text) writeChar(static_cast<unsigned char>(c));
}

void newLine() {
    if (lines) emitByte('\n');
    modelNewLine();
}

void showCursor(bool shown) { screen.cursorShown = shown; }

void setFocus(int column, int row) {
    if (column < 1 || row < 1 || column > kScreenColumns || row > kScreenRows) return;
    screen.focusColumn = column;
    screen.focusRow = row;
}

void clearFocus() { screen.focusColumn = screen.focusRow = 0; }

int readKey() {
    checkBreak();
    flushLines();
    backend->present();
    int key = backend->nextKey();
    if (key == kKeyBreak || breakPending) breakProgram();
    if (key < 0) endProgram(kStatusInputEnded);
    return key;
}

int readConsoleLineInto(char* out, int keep, int take) {
    // What was typed, so Backspace can take it back; more than fits is not taken.
    constexpr int kTypedMax = 255;
    unsigned char typed[kTypedMax];
    int length = 0;
    bool cursorWasShown = screen.cursorShown;
    screen.cursorShown = true;  // the user must see where the typing goes
    for (;;) {
        int key = readKey();
        if (key == kExtended) {
            readKey();  // the scan code: no extended key edits the line
        } else if (key == kKeyEnter) {
            modelNewLine();
            linesAtStart = true;  // on plain lines the terminal echoed the line's end
            break;
        } else if (lines) {
            if (key >= 32 && length < kTypedMax) typed[length++] = static_cast<unsigned char>(key);
        } else if (key == kKeyBackspace) {
            if (length == 0) continue;
            --length;
            if (screen.column > screen.left) {
                --screen.column;
            } else if (screen.row > screen.top) {
                --screen.row;
                screen.column = screen.right;
            }
            Cell& cell = screen.cells[screen.row - 1][screen.column - 1];
            cell = blankCell();
        } else if (key >= 32 && length < kTypedMax && length < take) {
            typed[length++] = static_cast<unsigned char>(key);
            writeChar(static_cast<unsigned char>(key));
        }
    }
    screen.cursorShown = cursorWasShown;
    // On plain lines the terminal showed the whole line: a part of it would
    // not be what the user saw, so a line longer than may be taken gives
    // nothing.
    if (lines && length > take) length = 0;
    int kept = length < keep ? length : keep;
    for (int i = 0; i < kept; ++i) out[i] = static_cast<char>(typed[i]);
    return kept;
}
