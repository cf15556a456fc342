/*
 * Interprets terminal output one byte at a time and applies it to a grid of cells. feedVt runs a
 * state machine whose state, parameter buffer and half-decoded character live in Vt, so a sequence
 * may be split over several calls. Plain bytes go to control or printable, finished sequences to
 * escapeFinal or controlSequence, and these edit the screen that screenOf picks. Cursor positions
 * are kept per screen, while pen, scroll region, modes and the saved cursor are shared by both
 * screens. startVt has to run before the first feedVt, because a fresh Vt has no cells and no
 * usable scroll region.
 */
#include "vt.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Stored as an int in Vt::state. Ground must stay 0, since a new Vt starts with state 0.
enum State { Ground, Escape, EscapeCharset, EscapeHash, Csi, String, StringEscape };

// The reference stays bound to the screen picked at the call. Code that flips onAlternate
// afterwards still holds the old screen, which setMode relies on.
VtScreen& screenOf(Vt& vt) { return vt.onAlternate ? vt.alternate : vt.main; }

// Old contents are replaced, not resized, and the cursor goes home.
void blankScreen(VtScreen& screen, int rows, int columns) {
    screen.rows = rows;
    screen.columns = columns;
    screen.cells.assign(static_cast<size_t>(rows * columns), VtCell{});
    screen.row = screen.column = 0;
}

// What an erase leaves: a blank in the current colours (xterm has bce).
VtCell erased(const Vt& vt) {
    // Only the two colours are copied: underline, reverse and the other attributes of the current
    // pen do not reach erased cells.
    VtCell cell;
    cell.pen.fore = vt.pen.fore;
    cell.pen.back = vt.pen.back;
    return cell;
}

// Both ends are inclusive and clipped to the row, so a caller may pass an end beyond the last
// column. The row itself is not clipped and must be valid.
void eraseCells(Vt& vt, int r, int from, int to) {
    VtScreen& s = screenOf(vt);
    for (int c = std::max(from, 0); c <= std::min(to, s.columns - 1); ++c) s.at(r, c) = erased(vt);
}

// Moves rows [first, last] up by n inside the region, blanking the bottom.
void scrollUp(Vt& vt, int first, int last, int n) {
    VtScreen& s = screenOf(vt);
    // Limited to the height of the range: for rows 2 to 5, n = 9 becomes 4 and the whole range is
    // blanked.
    n = std::min(n, last - first + 1);
    // Runs from the top down so that a source row is read before it is overwritten. With rows 2 to
    // 5 and n = 1, row 2 takes row 3, row 4 takes row 5, and row 5 turns blank.
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < s.columns; ++c)
            s.at(r, c) = r + n <= last ? s.at(r + n, c) : erased(vt);
}

// The mirror of scrollUp: rows move down and the top is blanked. It runs from the bottom up, since
// going down would copy the first row over the ones still to be read.
void scrollDown(Vt& vt, int first, int last, int n) {
    VtScreen& s = screenOf(vt);
    n = std::min(n, last - first + 1);
    for (int r = last; r >= first; --r)
        for (int c = 0; c < s.columns; ++c)
            s.at(r, c) = r - n >= first ? s.at(r - n, c) : erased(vt);
}

// Scrolls only when the cursor is exactly on the region's bottom row. Below the region it moves
// down and stops at the last screen row without scrolling. The column is left alone.
void lineFeed(Vt& vt) {
    VtScreen& s = screenOf(vt);
    vt.wrapPending = false;
    if (s.row == vt.bottom) {
        scrollUp(vt, vt.top, vt.bottom, 1);
    } else if (s.row < s.rows - 1) {
        ++s.row;
    }
}

// Moves up one row, or scrolls the region down when the cursor is on its top row. Above the region
// it stops at row 0.
void reverseIndex(Vt& vt) {
    VtScreen& s = screenOf(vt);
    vt.wrapPending = false;
    if (s.row == vt.top) {
        scrollDown(vt, vt.top, vt.bottom, 1);
    } else if (s.row > 0) {
        --s.row;
    }
}

// DEC special graphics for the bytes ncurses sends with ESC ( 0.
char32_t lineDrawingGlyph(char32_t c) {
    switch (c) {
        case 'j':
            return U'┘';
        case 'k':
            return U'┐';
        case 'l':
            return U'┌';
        case 'm':
            return U'└';
        case 'n':
            return U'┼';
        case 'q':
            return U'─';
        case 't':
            return U'├';
        case 'u':
            return U'┤';
        case 'v':
            return U'┴';
        case 'w':
            return U'┬';
        case 'x':
            return U'│';
        case 'a':
            return U'▒';
        case '`':
            return U'◆';
        case '~':
            return U'·';
        case '0':
            return U'█';
        default:
            return c;
    }
}

// Stores one glyph in one cell and advances. A glyph in the last column leaves the cursor there
// and sets wrapPending; the line changes only when another glyph follows. With 80 columns, a glyph
// at column 79 stays put and the next one lands in column 0 of the next row.
void putGlyph(Vt& vt, char32_t glyph) {
    VtScreen& s = screenOf(vt);
    // The limit leaves decoded UTF-8 alone, and also a line-drawing glyph that REP repeats, as it
    // has already been translated.
    if (vt.lineDrawing && glyph < 128) glyph = lineDrawingGlyph(glyph);
    // The delayed wrap comes before the store, and lineFeed may scroll the region here. With
    // autoWrap off the flag is just dropped and the last column is overwritten.
    if (vt.wrapPending && vt.autoWrap) {
        s.column = 0;
        lineFeed(vt);
    }
    vt.wrapPending = false;
    if (vt.insertMode) {
        // Shifts the rest of the row right, starting at the right end so no cell is overwritten
        // before it is copied. The last cell falls off.
        for (int c = s.columns - 1; c > s.column; --c) s.at(s.row, c) = s.at(s.row, c - 1);
    }
    VtCell& cell = s.at(s.row, s.column);
    cell.glyph = glyph;
    cell.pen = vt.pen;
    vt.lastGlyph = glyph;
    if (s.column == s.columns - 1) {
        vt.wrapPending = true;
    } else {
        ++s.column;
    }
}

// The numeric parameters of a CSI sequence; an empty one is 0.
std::vector<int> numbers(const std::string& text) {
    // Starts with one 0, so the result is never empty and callers may read p[0]. "5;;12" gives 5,
    // 0, 12 and "?25" gives 25, as other characters are skipped.
    std::vector<int> out(1, 0);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out.back() = out.back() * 10 + (c - '0');
        } else if (c == ';' || c == ':') {
            out.push_back(0);
        }
    }
    return out;
}

// A missing parameter and an explicit 0 both take the fallback, so CSI A and CSI 0 A each move up
// one row.
int param(const std::vector<int>& p, size_t i, int fallback) {
    return i < p.size() && p[i] != 0 ? p[i] : fallback;
}

void noteUnknown(Vt& vt, const std::string& what) {
    // Keeps the text of the first unknown sequence only, while the count goes on.
    if (vt.unknownSequences++ == 0) vt.firstUnknown = what;
}

// Applies the parameters from left to right to the pen, which affects later glyphs and erases but
// no cell already stored. CSI m without parameters arrives as a single 0 and resets the pen.
void selectGraphicRendition(Vt& vt, const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        int n = p[i];
        VtPen& pen = vt.pen;
        if (n == 0) {
            pen = VtPen{};
        } else if (n == 1) {
            pen.bold = true;
        } else if (n == 2) {
            pen.dim = true;
        } else if (n == 3) {
            pen.italic = true;
        } else if (n == 4) {
            pen.underline = true;
        } else if (n == 5) {
            pen.blink = true;
        } else if (n == 7) {
            pen.reverse = true;
        } else if (n == 8) {
            pen.invisible = true;
        } else if (n == 22) {
            pen.bold = pen.dim = false;
        } else if (n == 23) {
            pen.italic = false;
        } else if (n == 24) {
            pen.underline = false;
        } else if (n == 25) {
            pen.blink = false;
        } else if (n == 27) {
            pen.reverse = false;
        } else if (n == 28) {
            pen.invisible = false;
        } else if (n >= 30 && n <= 37) {
            pen.fore = static_cast<std::int16_t>(n - 30);
        } else if (n == 39) {
            pen.fore = -1;
        } else if (n >= 40 && n <= 47) {
            pen.back = static_cast<std::int16_t>(n - 40);
        } else if (n == 49) {
            pen.back = -1;
        } else if (n >= 90 && n <= 97) {
            // The bright colours follow the eight basic ones: 91 gives 9, where 31 gives 1.
            pen.fore = static_cast<std::int16_t>(n - 90 + 8);
        } else if (n >= 100 && n <= 107) {
            pen.back = static_cast<std::int16_t>(n - 100 + 8);
        } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (n == 38 ? pen.fore : pen.back) = static_cast<std::int16_t>(p[i + 2]);
            // Skips the two numbers just used. In 38;5;196 the 5 would otherwise be read as blink.
            i += 2;
        } else {
            noteUnknown(vt, "SGR " + std::to_string(n));
        }
    }
}

// One sequence may carry several modes, which are applied in order.
void setMode(Vt& vt, bool isPrivate, const std::vector<int>& p, bool on) {
    VtScreen& s = screenOf(vt);
    for (int n : p) {
        if (!isPrivate) {
            if (n == 4) vt.insertMode = on;
            continue;
        }
        switch (n) {
            case 7:
                vt.autoWrap = on;
                break;
            case 25:
                vt.cursorShown = on;
                break;
            case 6:
                vt.originMode = on;
                // Changing origin mode also homes the cursor, to the top of the region when it is
                // switched on.
                s.row = on ? vt.top : 0;
                s.column = 0;
                break;
            case 1049:
            case 1047:
            case 47:
                // Asking for the screen already in use does nothing. A repeated 1049 would
                // otherwise blank the alternate screen and overwrite the saved cursor.
                if (on == vt.onAlternate) break;
                if (on) {
                    if (n == 1049) {
                        // The same slot serves ESC 7 and CSI s, so a later save replaces this one.
                        vt.savedRow = s.row;
                        vt.savedColumn = s.column;
                        vt.savedPen = vt.pen;
                    }
                    vt.onAlternate = true;
                    // Here s is still the main screen. Its cursor carries over, and has to be set
                    // after blankScreen, which homes it.
                    int row = s.row, column = s.column;
                    blankScreen(vt.alternate, s.rows, s.columns);
                    vt.alternate.row = row;
                    vt.alternate.column = column;
                } else {
                    // Here s is the alternate screen. Modes 47 and 1047 keep its cursor position
                    // on the main screen; 1049 then replaces it with the saved one.
                    int row = s.row, column = s.column;
                    vt.onAlternate = false;
                    vt.main.row = row;
                    vt.main.column = column;
                    if (n == 1049) {
                        vt.main.row = vt.savedRow;
                        vt.main.column = vt.savedColumn;
                        vt.pen = vt.savedPen;
                    }
                }
                // A pending wrap belonged to the screen just left.
                vt.wrapPending = false;
                break;
            default:
                break;  // cursor keys, cursor blink and shape, mouse: no cells
        }
    }
}

// Carries out a complete CSI sequence. vt.parameters holds what came between the bracket and the
// final byte, including a private marker or intermediates.
void controlSequence(Vt& vt, char final) {
    VtScreen& s = screenOf(vt);
    bool isPrivate = !vt.parameters.empty() && (vt.parameters[0] == '?' ||
                                                vt.parameters[0] == '>' || vt.parameters[0] == '=');
    // An intermediate byte changes what the final byte means, so such sequences must not reach the
    // switch below: one ending in $r, for instance, would be taken for a scroll region.
    bool intermediate = vt.parameters.find_first_of(" !\"$'") != std::string::npos;
    std::vector<int> p = numbers(vt.parameters);
    // Suits the finals that count from 1. J and K read p[0] instead, because their default is 0.
    int n = param(p, 0, 1);
    int lastRow = s.rows - 1, lastColumn = s.columns - 1;
    if (intermediate) {
        if (final != 'q' && final != 'p') noteUnknown(vt, "CSI " + vt.parameters + final);
        return;  // cursor shape, soft reset: no cells
    }
    // Changes of rendition and mode keep the pending wrap: a colour change between the last column
    // and the next glyph must not stop the line from wrapping.
    if (final != 'm' && final != 'h' && final != 'l') {
        // Any cursor move or edit cancels a pending wrap; REP keeps it, as a glyph would.
        if (final != 'b') vt.wrapPending = false;
    }
    switch (final) {
        case '@':
            // Opens n blanks at the cursor, working from the right end. With the cursor at column
            // 3 and n = 2, column 5 takes column 3, then 4 and 3 turn blank.
            for (int c = lastColumn; c >= s.column; --c)
                s.at(s.row, c) = c - n >= s.column ? s.at(s.row, c - n) : erased(vt);
            break;
        case 'A':
            // The region's top stops the cursor only if it started at or below it. With top = 5
            // and n = 10, row 7 goes to 5 but row 3 goes to 0.
            s.row = std::max(s.row - n, s.row >= vt.top ? vt.top : 0);
            break;
        case 'B':
        case 'e':
            s.row = std::min(s.row + n, s.row <= vt.bottom ? vt.bottom : lastRow);
            break;
        case 'C':
        case 'a':
            s.column = std::min(s.column + n, lastColumn);
            break;
        case 'D':
            s.column = std::max(s.column - n, 0);
            break;
        case 'E':
            s.row = std::min(s.row + n, s.row <= vt.bottom ? vt.bottom : lastRow);
            s.column = 0;
            break;
        case 'F':
            s.row = std::max(s.row - n, s.row >= vt.top ? vt.top : 0);
            s.column = 0;
            break;
        case 'G':
        case '`':
            s.column = std::clamp(n - 1, 0, lastColumn);
            break;
        case 'H':
        case 'f': {
            // In origin mode rows count from the region's top: with top = 4, row parameter 3 gives
            // row 6. The clamp below then keeps the cursor from passing the region's bottom.
            int r = param(p, 0, 1) - 1 + (vt.originMode ? vt.top : 0);
            s.row = std::clamp(r, 0, vt.originMode ? vt.bottom : lastRow);
            s.column = std::clamp(param(p, 1, 1) - 1, 0, lastColumn);
            break;
        }
        case 'I':
            // Tab stops lie every 8 columns: from column 10, n = 2 gives 24.
            s.column = std::min((s.column / 8 + n) * 8, lastColumn);
            break;
        case 'Z':
            // Rounds up first, so a cursor on a stop goes to the one before: column 10 goes to 8,
            // column 8 to 0.
            s.column = std::max(((s.column + 7) / 8 - n) * 8, 0);
            break;
        case 'J': {
            int mode = p[0];
            if (mode == 0) {
                eraseCells(vt, s.row, s.column, lastColumn);
                for (int r = s.row + 1; r <= lastRow; ++r) eraseCells(vt, r, 0, lastColumn);
            } else if (mode == 1) {
                for (int r = 0; r < s.row; ++r) eraseCells(vt, r, 0, lastColumn);
                eraseCells(vt, s.row, 0, s.column);
            } else if (mode == 2 || mode == 3) {
                // There is no scrollback here, so mode 3 acts like 2. The cursor does not move.
                for (int r = 0; r <= lastRow; ++r) eraseCells(vt, r, 0, lastColumn);
            }
            break;
        }
        case 'K': {
            int mode = p[0];
            if (mode == 0) eraseCells(vt, s.row, s.column, lastColumn);
            if (mode == 1) eraseCells(vt, s.row, 0, s.column);
            if (mode == 2) eraseCells(vt, s.row, 0, lastColumn);
            break;
        }
        case 'L':
            // Opens lines by scrolling from the cursor row to the region's bottom. Outside the
            // region no row moves, though the column still returns to 0.
            if (s.row >= vt.top && s.row <= vt.bottom) scrollDown(vt, s.row, vt.bottom, n);
            s.column = 0;
            break;
        case 'M':
            if (s.row >= vt.top && s.row <= vt.bottom) scrollUp(vt, s.row, vt.bottom, n);
            s.column = 0;
            break;
        case 'P':
            // Closes the gap from left to right, reading each source before it is overwritten.
            // Blanks enter at the right end.
            for (int c = s.column; c <= lastColumn; ++c)
                s.at(s.row, c) = c + n <= lastColumn ? s.at(s.row, c + n) : erased(vt);
            break;
        case 'S':
            scrollUp(vt, vt.top, vt.bottom, n);
            break;
        case 'T':
            scrollDown(vt, vt.top, vt.bottom, n);
            break;
        case 'X':
            eraseCells(vt, s.row, s.column, s.column + n - 1);
            break;
        case 'b':
            // Goes through putGlyph, so the copies wrap, scroll and take the current pen like
            // typed text.
            for (int i = 0; i < n; ++i) putGlyph(vt, vt.lastGlyph);
            break;
        case 'd':
            s.row = std::clamp(n - 1, 0, lastRow);
            break;
        case 'h':
            setMode(vt, isPrivate, p, true);
            break;
        case 'l':
            setMode(vt, isPrivate, p, false);
            break;
        case 'm':
            if (isPrivate) break;  // xterm's modifier-key options
            selectGraphicRendition(vt, p);
            break;
        case 'r':
            if (isPrivate) break;
            // Turns the 1-based bounds into 0-based inclusive ones. A region of fewer than two
            // rows, or one reaching below the screen, falls back to the whole screen.
            vt.top = param(p, 0, 1) - 1;
            vt.bottom = param(p, 1, s.rows) - 1;
            if (vt.top >= vt.bottom || vt.bottom > lastRow) {
                vt.top = 0;
                vt.bottom = lastRow;
            }
            s.row = vt.originMode ? vt.top : 0;
            s.column = 0;
            break;
        case 's':
            vt.savedRow = s.row;
            vt.savedColumn = s.column;
            break;
        case 'u':
            s.row = vt.savedRow;
            s.column = vt.savedColumn;
            break;
        case 'n':
            // Positions go out 1-based: row 0, column 4 is answered as 1;5. Other requests get no
            // answer.
            if (vt.parameters == "6")  // where the cursor is, as a terminal answers
                vt.answers +=
                    "\x1b[" + std::to_string(s.row + 1) + ";" + std::to_string(s.column + 1) + "R";
            break;
        case 'c':  // device attributes and window operations: no cells
        case 't':
            break;
        default:
            noteUnknown(vt, "CSI " + vt.parameters + final);
    }
}

void escapeFinal(Vt& vt, char final) {
    VtScreen& s = screenOf(vt);
    switch (final) {
        case '7':
            vt.savedRow = s.row;
            vt.savedColumn = s.column;
            vt.savedPen = vt.pen;
            break;
        case '8':
            s.row = vt.savedRow;
            s.column = vt.savedColumn;
            vt.pen = vt.savedPen;
            vt.wrapPending = false;
            break;
        case 'D':
            lineFeed(vt);
            break;
        case 'E':
            s.column = 0;
            lineFeed(vt);
            break;
        case 'M':
            reverseIndex(vt);
            break;
        case 'c':
            // The sizes are passed by value, so they survive although startVt wipes the screen
            // that s refers to.
            startVt(vt, s.rows, s.columns);
            break;
        case '=':
        case '>':
            break;  // keypad modes
        default:
            noteUnknown(vt, std::string("ESC ") + final);
    }
}

void control(Vt& vt, unsigned char byte) {
    VtScreen& s = screenOf(vt);
    switch (byte) {
        case 7:
            break;
        case 8:
            if (s.column > 0 && !vt.wrapPending) --s.column;
            vt.wrapPending = false;
            break;
        case 9:
            // Always moves to a later stop, as from column 8 to 16, but not past the last column.
            s.column = std::min((s.column / 8 + 1) * 8, s.columns - 1);
            vt.wrapPending = false;
            break;
        case 10:
        case 11:
        case 12:
            lineFeed(vt);
            break;
        case 13:
            s.column = 0;
            vt.wrapPending = false;
            break;
        case 14:
        case 15:
            break;  // shifts: ncurses uses G0 only
        default:
            noteUnknown(vt, "control " + std::to_string(byte));
    }
}

// Decodes UTF-8 a byte at a time, keeping the partial value in vt between calls. E2 94 80 builds
// 2, then 94, then 2500 in hex, and the last byte stores the glyph.
void printable(Vt& vt, unsigned char byte) {
    if (vt.continuations > 0) {
        if ((byte & 0xC0) == 0x80) {
            vt.character = (vt.character << 6) | (byte & 0x3F);
            if (--vt.continuations == 0) putGlyph(vt, vt.character);
            return;
        }
        // A sequence cut short yields one replacement character, and the byte that broke it is
        // then read as a new start.
        vt.continuations = 0;
        putGlyph(vt, U'\uFFFD');
    }
    if (byte < 0x80) {
        putGlyph(vt, byte);
    } else if ((byte & 0xE0) == 0xC0) {
        vt.character = byte & 0x1F;
        vt.continuations = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        vt.character = byte & 0x0F;
        vt.continuations = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        vt.character = byte & 0x07;
        vt.continuations = 3;
    } else {
        // A continuation byte with no lead byte, or a byte of F8 hex and above.
        putGlyph(vt, U'\uFFFD');
    }
}

}  // namespace

void startVt(Vt& vt, int rows, int columns) {
    // Resets modes, pen and parser along with the cells, so a half-read sequence is forgotten.
    vt = Vt{};
    blankScreen(vt.main, rows, columns);
    blankScreen(vt.alternate, rows, columns);
    // The region is inclusive and first covers the whole screen; both screens share it and have
    // the same size.
    vt.top = 0;
    vt.bottom = rows - 1;
}

const VtScreen& shownScreen(const Vt& vt) { return vt.onAlternate ? vt.alternate : vt.main; }

void feedVt(Vt& vt, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Where char is signed, UTF-8 bytes would be negative and pass for control codes in the
        // comparisons below.
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        switch (vt.state) {
            case Ground:
                if (byte == 0x1B) {
                    vt.state = Escape;
                } else if (byte < 0x20 || byte == 0x7F) {
                    if (byte != 0x7F) control(vt, byte);
                } else {
                    printable(vt, byte);
                }
                break;
            case Escape:
                if (byte == '[') {
                    vt.state = Csi;
                    vt.parameters.clear();
                } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
                    // The bodies of these strings are swallowed and not counted as unknown.
                    vt.state = String;
                } else if (byte == '(' || byte == ')' || byte == '*' || byte == '+') {
                    vt.state = EscapeCharset;
                    // Remembers which character set is being named until the next byte picks its
                    // contents.
                    vt.parameters.assign(1, static_cast<char>(byte));
                } else if (byte == '#') {
                    vt.state = EscapeHash;
                } else {
                    vt.state = Ground;
                    escapeFinal(vt, static_cast<char>(byte));
                }
                break;
            case EscapeCharset:
                // Only G0 matters here: ESC ( 0 switches line drawing on, and another final such
                // as B switches it off.
                if (vt.parameters[0] == '(') vt.lineDrawing = byte == '0';
                vt.state = Ground;
                break;
            case EscapeHash:
                vt.state = Ground;
                break;
            case Csi:
                // A byte in this range ends the sequence; parameters and intermediates lie below
                // it.
                if (byte >= 0x40 && byte <= 0x7E) {
                    vt.state = Ground;
                    controlSequence(vt, static_cast<char>(byte));
                } else if (byte < 0x20) {
                    control(vt, byte);  // a control inside a sequence acts at once
                } else {
                    vt.parameters.push_back(static_cast<char>(byte));
                }
                break;
            case String:
                if (byte == 7) vt.state = Ground;
                if (byte == 0x1B) vt.state = StringEscape;
                break;
            case StringEscape:
                // Only ESC followed by a backslash ends the string. After another byte the parser
                // goes on skipping.
                vt.state = byte == '\\' ? Ground : String;
                break;
        }
    }
}

// Picks one to four bytes by the size of the code point. U+2502 takes three: E2, 94, 82 in hex.
std::string utf8(char32_t glyph) {
    std::string out;
    auto c = static_cast<unsigned>(glyph);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string rowText(const VtScreen& screen, int r) {
    std::string out;
    // Trailing blanks are kept, so the text has one glyph per column, though it may have more
    // bytes than columns.
    for (int c = 0; c < screen.columns; ++c) out += utf8(screen.at(r, c).glyph);
    return out;
}
