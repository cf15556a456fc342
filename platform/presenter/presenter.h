// The presenter: what the terminal shows, kept cell by cell, and the bytes
// that turn it into the model. Each update is the model's rows diffed against
// what the terminal shows, every change sent the cheapest way the terminal
// offers: one SGR carrying every attribute, REP for a run of one glyph,
// erasing where that gives the very cell the model holds, the shortest
// cursor motion (or the cells in between written again, where that is
// shorter), nothing for cells already right, no reset at the end.
// It only composes bytes; the terminal backend writes them, once per update.
#pragma once

#include "../console.h"
#include "../terminfo.h"

struct PresenterOptions {
    bool utf8 = false;        // glyphs as Unicode, else the line-drawing set and ASCII
    bool ownColours = false;  // kDefaultColor stands for light grey on black
    // What the terminal's REP is known to repeat; neither until the probe
    // below has been answered (a terminal may claim REP and repeat only a
    // one-byte character, as tmux does, or nothing).
    bool repeatOneByte = false;
    bool repeatMultiByte = false;
};

// Prepares for the terminal `info` describes (kept by reference: it must
// outlive the presenter). What the terminal shows is unknown.
void startPresenter(const TermInfo& info, const PresenterOptions& options, int columns, int rows);

// Appends what asks the terminal how its REP repeats, where its description
// claims one and can ask where the cursor is: on the second row, a frame
// glyph (UTF-8 only) and a letter, each REP'd once, then the cursor asked
// for. The terminal's next update clears what it leaves. Returns how many
// cursor position reports answer it (0: nothing asked).
int composeRepeatProbe();

// What the terminal answered: the columns of the reports that came (count
// may fall short of what was asked); REP is used for what it repeated.
void settleRepeat(const int* columns, int count);

// The terminal's size changed, or its contents, look and cursor are unknown
// (a resume): the next update clears it and draws every cell.
void forgetShown(int columns, int rows);

// Appends the bytes that make the terminal's rows 1.. show the model's rows
// firstRow..firstRow + rowCount - 1 (1-based), then shows or hides the cursor
// and, shown, puts it at the model's cursor (which must lie in those rows);
// hidden, at the model's focus when it has one in those rows.
void composeUpdate(const Screen& model, int firstRow, int rowCount);

// As composeUpdate, for the last update before the terminal is given back: a
// model of blanks alone goes out as a screen cleared in the terminal's own
// colours (whatever colours the blanks have), so that what runs next shows
// in them.
void composeLastUpdate(const Screen& model, int firstRow, int rowCount);

// Appends a screen cleared in the terminal's own colours holding `lines`,
// one after the other from the top; the model is then no longer shown.
void composeNotice(const char* const* lines, int count);

// Where the cursor goes when the terminal is given back.
enum class CursorEnd {
    kModelCursor,  // where the model's cursor stands (mapped to the terminal's rows)
    kCleanLine,    // at the start of a line of its own below what is shown
};

// Appends the terminal's own look and a visible cursor, with the cursor as
// `end` says. `model` and `firstRow` as for the last composeUpdate.
void composeRestore(const Screen& model, int firstRow, CursorEnd end);

// The bytes that give the terminal its own look and a visible cursor and
// leave the cursor at the start of the line below terminal row `lastRow`
// (1-based), whatever the presenter last sent; into out[0..capacity),
// returns the count. Composed ahead, for an end that cannot compose.
int composeSuddenEnd(char* out, int capacity, int lastRow);

// Appends text as it stands (only printable ASCII, line ends as CR LF).
void composeText(const char* text);

// The bytes composed so far, and forgetting them once written.
const char* composedBytes(int& count);
void clearComposed();
