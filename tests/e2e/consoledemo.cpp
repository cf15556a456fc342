// A small program on the console, for the end-to-end test of the terminal
// backend: a frame, all 256 characters, the sixteen colours, and the codes of
// the keys pressed. q ends it, c clears the codes, l reads a line, e fails a file operation,
// p paints every pair of colours.
#include <cstdio>

#include "console.h"
#include "linefile.h"

namespace {

// Draws one fixed screen and then loops on the keyboard, showing the code of each key that is not
// taken as a command to quit, clear or read a line. Codes are appended on this row, and the count
// of columns already filled is kept in main() and passed by reference to showKey() and
// clearKeys(), which alone change it. The drawing functions that change colours put light grey on
// black back, because what is written next uses whatever colours are set.
constexpr int kKeysRow = 20;

// The frame spans columns 1 to 79 and rows 1 to 25, so everything else has to stay within columns
// 2 to 78 and rows 2 to 24.
void drawFrame() {
    setTextColor(kLightGrey);
    setBackColor(kBlack);
    for (int column = 1; column <= 79; ++column) {
        bool edge = column == 1 || column == 79;
        moveTo(column, 1);
        writeChar(edge ? (column == 1 ? 201 : 187) : 205);
        moveTo(column, 25);
        writeChar(edge ? (column == 1 ? 200 : 188) : 205);
    }
    for (int row = 2; row <= 24; ++row) {
        moveTo(1, row);
        writeChar(186);
        moveTo(79, row);
        writeChar(186);
    }
}

void drawCodes() {
    for (int code = 0; code < 256; ++code) {
        int line = code / 32;
        if (code % 32 == 0) {
            char label[8];
            std::snprintf(label, sizeof label, "%02X: ", code);
            moveTo(3, 4 + line);
            writeText(label);
        }
        writeChar(static_cast<unsigned char>(code));
    }
}

void drawColours() {
    static const char* const names[16] = {"Black", "Blue", "Green",  "Cyan",  "Red",    "Magenta",
                                          "Brown", "Grey", "Dark",   "LBlue", "LGreen", "LCyan",
                                          "LRed",  "LMag", "Yellow", "White"};
    moveTo(3, 13);
    for (int colour = 0; colour < 16; ++colour) {
        if (colour == 8) moveTo(3, 14);
        setTextColor(colour);
        // Black would vanish on black, so that one name gets a light grey background.
        setBackColor(colour == kBlack ? kLightGrey : kBlack);
        writeText(names[colour]);
        // Set back before the blank, so that the gap between names does not carry the name's
        // background.
        setTextColor(kLightGrey);
        setBackColor(kBlack);
        writeChar(' ');
    }
    moveTo(3, 15);
    // Only the first eight colours are shown as backgrounds; light grey takes black text for
    // contrast.
    for (int colour = 0; colour < 8; ++colour) {
        setTextColor(colour == kLightGrey ? kBlack : kWhite);
        setBackColor(colour);
        writeText("  ");
        writeText(names[colour]);
        writeText("  ");
    }
    setTextColor(kLightGrey);
    setBackColor(kBlack);
}

// All 128 pairs: row 16 + back / 2, column 3 + (back % 2) * 16 + fore, an 'o' each.
void drawPairs() {
    for (int back = 0; back < 8; ++back) {
        for (int fore = 0; fore < 16; ++fore) {
            moveTo(3 + (back % 2) * 16 + fore, 16 + back / 2);
            setTextColor(fore);
            setBackColor(back);
            writeChar('o');
        }
    }
    setTextColor(7);
    setBackColor(0);
}

void clearKeys(int& used) {
    moveTo(3, kKeysRow);
    // 76 blanks from column 3 end at column 78, just short of the frame in column 79.
    for (int i = 0; i < 76; ++i) writeChar(' ');
    used = 0;
}

void showKey(int key, int& used) {
    char number[8];
    int length = std::snprintf(number, sizeof number, "%d ", key);
    // Codes are never split or run into the frame: with 68 columns used, "13 " would make 71, so
    // the row is cleared and the code starts again at column 3.
    if (used + length > 70) clearKeys(used);
    moveTo(3 + used, kKeysRow);
    writeText(number);
    used += length;
}

}  // namespace

int main() {
    startConsole();
    clearWindow();
    drawFrame();
    moveTo(3, 2);
    writeText("Console demo: q ends, c clears, l reads a line, e fails a file.");
    drawCodes();
    drawColours();
    moveTo(3, kKeysRow - 1);
    writeText("Keys:");
    int used = 0;
    for (;;) {
        // Drawing the pairs or reading a line leaves the cursor elsewhere, so it is put back
        // before each wait.
        moveTo(3 + used, kKeysRow);
        int key = readKey();
        if (key == 'q') break;
        if (key == 'c') {
            clearKeys(used);
            continue;
        }
        // Unlike c and l, the keys p and e go on to showKey() and leave their code in the row.
        if (key == 'p') drawPairs();
        if (key == 'e') {
            static LineFile missing;
            openRead(missing, "NOSUCH.$$$");
        }
        if (key == 'l') {
            moveTo(3, kKeysRow + 2);
            writeText("Line: ");
            // The capacity and the limit given to readConsoleLine() are the same number and have
            // to change together.
            BoundedText<40> line;
            readConsoleLine(line, 40);
            moveTo(3, kKeysRow + 3);
            // The brackets make blanks at the ends, or an empty line, visible.
            writeText("Got: [");
            writeText(line.view());
            writeText("]");
            continue;
        }
        showKey(key, used);
    }
    moveTo(3, 24);
    writeText("Bye.");
    newLine();
    stopConsole();
    return 0;
}
