// The text console: an 80 x 25 screen model of code page 437 cells that every
// operation works on, presented by one backend chosen at start-up (a real
// terminal, piped keys, or a script for tests). Positions are 1-based and
// window-relative unless said otherwise.
#pragma once

#include <string_view>

#include "boundedtext.h"

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Exit statuses of the ways out that the console itself takes. None of them
// hands anything off.
inline constexpr int kStatusBreak = 255;       // Ctrl-C (Ctrl-Break)
inline constexpr int kStatusInputEnded = 254;  // end of piped keys, or read error
inline constexpr int kStatusHangUp = 129;      // the line dropped (SIGHUP)
inline constexpr int kStatusTerminated = 143;  // SIGTERM
inline constexpr int kStatusQuit = 131;        // SIGQUIT (Ctrl-\)
inline constexpr int kStatusNoScreen = 253;    // the terminal cannot place the cursor (dumb)

// The sixteen colours of the text screen; a background takes the first eight.
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;

// The terminal's own colour, in force at start (fore and back).
inline constexpr int kDefaultColor = -1;

// Key codes. An extended key reads as kExtended, then its scan code.
inline constexpr int kExtended = 0;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBreak = 3;  // Ctrl-C stands for Ctrl-Break
inline constexpr int kKeyEscape = 27;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF1 = 59;  // F1..F10 are 59..68

struct Cell {
    unsigned char code = ' ';
    signed char fore = kDefaultColor;  // 0-15 or kDefaultColor
    signed char back = kDefaultColor;  // 0-7 or kDefaultColor
};

struct Screen {
    Cell cells[kScreenRows][kScreenColumns];                              // [row - 1][column - 1]
    int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // window
    int column = 1, row = 1;  // cursor, screen coordinates, always in the window
    int fore = kDefaultColor, back = kDefaultColor;  // colours in force
    bool cursorShown = true;  // the terminal shows its cursor at (column, row)
    // Where a hidden cursor rests while the program waits for a key (the
    // selected line, for a screen reader or braille display that follows the
    // cursor); screen coordinates, 0: wherever the last output left it.
    int focusColumn = 0, focusRow = 0;
};

// The one truth of what the screen shows.
extern Screen screen;

// What kDefaultColor shows as on a terminal.
enum class StartColours {
    kTerminal,          // the terminal's own: a plain scrolling screen
    kLightGreyOnBlack,  // the text screen's: a program that owns every cell it shows
};

// How the console faces a terminal, chosen before startConsole (once, at
// start-up). Plain lines are text written one line after the other, with no
// escape sequence, for a terminal that cannot place the cursor, a screen
// reader's speech line or a slow line: the model is kept as ever but not
// shown; writeText, writeChar and newLine also go out as lines (code page
// 437 glyphs as UTF-8 in a UTF-8 locale, else as ASCII) to standard output,
// or to the terminal itself where that is redirected, as the full screen
// does; clearWindow and moveTo send nothing, and the terminal keeps its own
// modes, so that it echoes and edits what is typed and hands it over line
// by line.
enum class ConsoleFace {
    kScreen,         // the full screen; no cursor addressing ends the program (kStatusNoScreen)
    kScreenOrLines,  // the full screen, or plain lines where the terminal cannot place the cursor
    kLines,          // plain lines on every terminal
};
void chooseConsoleFace(ConsoleFace face);
ConsoleFace chosenConsoleFace();
// True while the console shows plain lines (started on a terminal, or
// scripted, with plain lines chosen or needed).
bool showingLines();

// Takes over the terminal when standard input is one, otherwise reads keys as
// bytes from standard input (same decoding) and shows nothing. After
// stopConsole it takes the terminal again with a blank model, so a program
// can let other programs use the terminal in between. A terminal that cannot
// place the cursor (TERM=dumb) gets one line on standard error and the
// program ends with kStatusNoScreen, the screen untouched, unless the face
// chosen allows plain lines.
void startConsole(StartColours colours = StartColours::kTerminal);
// For tests: keys come from `keys` (codes as readKey gives them); when they
// run out, input has ended. The model stays readable after the program ends.
// With kLines chosen, the lines go to standard output.
void startScriptedConsole(const unsigned char* keys, int count);
// Gives the terminal back as it was found: the final screen stays visible.
// Safe to call twice, and from every way out. `abnormal` (a fault, a signal,
// Ctrl-C): the terminal's cursor is left at the start of a clean line below
// the screen, for a message and the shell's prompt.
void stopConsole(bool abnormal = false);

// Screen coordinates; the cursor goes to the window's top-left.
void setWindow(int left, int top, int right, int bottom);
// Blanks in the current colours over the window; cursor to (1, 1).
void clearWindow();
// Window-relative; a position outside the window does not move the cursor.
void moveTo(int column, int row);
void setTextColor(int color);  // 0-15
void setBackColor(int color);  // keeps the low three bits: 15 gives 7
// At the cursor in the current colours; past the window's last column the
// cursor goes on at the next line, scrolling below the last row.
void writeText(std::string_view text);
void writeChar(unsigned char code);
// Cursor to column 1 of the next line; below the window's last row the
// window scrolls up one line and the new line is blank in the current colours.
void newLine();

// Shows or hides the terminal's cursor. Hidden, it is never moved back to
// the model's cursor, which saves bytes on every update; line input shows it
// while it lasts.
void showCursor(bool shown);

// Puts the resting place of the hidden cursor at (column, row), screen
// coordinates; clearing the whole screen takes it away (it pointed at what
// was there), as does clearFocus. A shown cursor stays at the model's cursor.
void setFocus(int column, int row);
void clearFocus();

// One key, no echo. An extended key gives kExtended, then its scan code on
// the next call. Ctrl-C ends the program ("^C", status 255); end of input
// ends it with kStatusInputEnded.
int readKey();

// A line typed at the cursor, echoed; Backspace removes the last character;
// ENTER ends it and moves the cursor to the next line. Takes (and echoes)
// at most `take` characters (255 at most), and gives the first `keep` of
// them; returns the length. With `take` equal to `keep`, what the user
// sees is all that is kept. On plain lines the terminal has echoed the line
// already: nothing is written but the line's end in the model, and a line
// of more than `take` characters gives nothing.
int readConsoleLineInto(char* out, int keep, int take = 255);

template <int N>
void readConsoleLine(BoundedText<N>& out, int keep, int take = 255) {
    out.length = readConsoleLineInto(out.chars, keep < N ? keep : N, take);
}

// Screen coordinates: the cell as the model holds it.
inline const Cell& cellAt(int column, int row) { return screen.cells[row - 1][column - 1]; }
