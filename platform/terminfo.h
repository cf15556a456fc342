// The terminal's capabilities, from the terminfo database through ncurses'
// tinfo layer (setupterm, tigetstr, tigetnum, tigetflag, tparm). Nothing here
// writes to the terminal.
#pragma once

// The strings the presenter may use; nullptr where the terminal lacks one.
// They point into the loaded entry, which stays loaded until the program ends.
struct TermInfo {
    const char* cursorAddress = nullptr;  // cup: row, column
    const char* home = nullptr;
    const char* carriageReturn = nullptr;
    const char* down = nullptr;    // cud1
    const char* up = nullptr;      // cuu1
    const char* right = nullptr;   // cuf1
    const char* left = nullptr;    // cub1
    const char* downBy = nullptr;  // cud: count
    const char* upBy = nullptr;
    const char* rightBy = nullptr;
    const char* leftBy = nullptr;
    const char* column = nullptr;  // hpa: column
    const char* row = nullptr;     // vpa: row
    const char* clearScreen = nullptr;
    const char* eraseBelow = nullptr;  // ed: from the cursor to the end of the screen
    const char* eraseLine = nullptr;   // el: to the end of the line
    const char* eraseChars = nullptr;  // ech: count
    const char* repeat = nullptr;      // rep: character, count
    const char* resetLook = nullptr;   // sgr0
    const char* bold = nullptr;
    const char* reverse = nullptr;
    const char* foreground = nullptr;         // setaf: colour
    const char* background = nullptr;         // setab: colour
    const char* defaultColours = nullptr;     // op
    const char* hideCursor = nullptr;         // civis
    const char* showCursor = nullptr;         // cnorm
    const char* lineDrawingOn = nullptr;      // smacs
    const char* lineDrawingOff = nullptr;     // rmacs
    const char* lineDrawingSet = nullptr;     // acsc: pairs of a vt100 letter and its byte here
    const char* lineDrawingEnable = nullptr;  // enacs
    const char* cursorRequest = nullptr;      // u7: asks where the cursor is
    int colours = 0;                          // 0: monochrome
    int entryLines = 0, entryColumns = 0;     // the entry's size, where the terminal tells none
    bool autoWrap = false;                    // am
    bool wrapDelayed = false;                 // xenl: the last column does not wrap at once
    bool eraseInColour = false;               // bce: erasing paints the current background
};

// Loads the entry for `term` (nullptr: $TERM) for the terminal on `fd`;
// false when the database has no such entry.
bool loadTermInfo(TermInfo& info, const char* term, int fd);

// `capability` with its parameters filled in and any padding left out, into
// out[0..capacity); returns the length, or -1 when the capability is absent
// or would not fit.
int expandCapability(const char* capability, int first, int second, char* out, int capacity);
