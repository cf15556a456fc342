// Turns the bytes a terminal (or a pipe) sends into the console's key codes:
// one code per key, an extended key as kExtended followed by its PC scan
// code. Pure: no input, no clock. The caller feeds bytes as they come and
// tells the decoder when no further byte came within keyWaitTimeout, which
// is how a lone ESC is told from the start of an escape sequence.
//
// What it decodes:
// - CR gives ENTER (13); so does LF, except right after a CR (CR LF is one).
// - BS and DEL give Backspace (8); TAB 9, ESC 27; Ctrl-C (byte 3) gives
//   kKeyBreak; other control bytes give themselves; NUL is ignored.
// - CSI and SS3 sequences of xterm, vt100/vt220, rxvt and the Linux console,
//   with or without modifier parameters: the arrows, Home, End, PgUp, PgDn,
//   Ins, Del, F1-F12 (F11 and F12 as scan codes 133 and 134), Shift-TAB (15),
//   the keypad in application mode. Any other sequence is swallowed whole.
// - ESC and a printable character sent together is Alt with that key: a
//   letter or digit gives the PC's Alt code (Alt-Q is kExtended, 16),
//   anything else nothing. ESC and a control byte gives ESC, then that
//   byte's key. After a lone ESC (the caller says a gap passed) only '[' and
//   'O' go on with it; any other byte ends it as the ESC key and is a key
//   of its own.
// - A cursor position report (CSI row ; column R with a row other than 1;
//   with row 1 it is F3 with modifiers) gives no key: its column is kept.
// - In UTF-8 mode a character gives its code page 437 code, or nothing when
//   there is none; malformed bytes give nothing. A character whose code
//   would act as a key of its own (3, 8, 9, 13, 27: the pictures of those
//   codes, such as U+2665 for 3) gives nothing either, so pasted text cannot
//   press ENTER or Ctrl-C. Otherwise bytes 128-255 give themselves.
#pragma once

// How long a lone ESC waits for the rest of a sequence: long enough for a
// slow or jittery link to deliver it whole. Only a byte that can go on with
// a sequence is waited for: any other ends the ESC at once.
inline constexpr int kEscapeWaitMs = 1000;
// How long a sequence already under way waits for its rest (a slow line
// may pause inside one).
inline constexpr int kSequenceWaitMs = 1000;

// The most codes one call below gives.
inline constexpr int kMaxKeyCodes = 2;

struct KeyDecoder {
    bool utf8 = true;              // bytes are UTF-8 (else one byte, one code)
    unsigned char state = 0;       // where in a sequence or character the bytes are
    bool afterCr = false;          // the last byte was CR: an LF now is its line end
    bool escapeAlone = false;      // a gap passed after a lone ESC
    bool sawParameter = false;     // a sequence has had a parameter or intermediate byte
    bool privateSequence = false;  // a sequence with an intermediate or private marker
    int parameters[2] = {};        // the first two numeric parameters of a sequence
    int parameterCount = 0;        // parameters seen so far (separators + 1)
    int reports = 0;               // cursor position reports seen (at most kMaxReports kept)
    int reportColumns[2] = {};     // their columns, 1-based
    char32_t character = 0;        // UTF-8: the character so far
    int continuations = 0;         // UTF-8: continuation bytes still to come
    unsigned char lowest = 0x80, highest = 0xBF;  // UTF-8: range of the next byte
};

// A fresh decoder; `utf8` says whether the bytes are UTF-8.
void startKeyDecoder(KeyDecoder& decoder, bool utf8);

// Feeds one byte. The codes of the key it completes go to out[] (at most
// kMaxKeyCodes); returns how many (0 while a sequence or character is
// incomplete or the bytes are dropped).
int decodeKeyByte(KeyDecoder& decoder, unsigned char byte, unsigned char* out);

// Time passed since the last byte (what comes next was read apart from it):
// a pending lone ESC now goes on only with a byte that continues a sequence.
void keyGapPassed(KeyDecoder& decoder);

// No further byte came within keyWaitTimeout, or input ended: a lone ESC
// gives ESC (ESC [ and ESC O give Alt-[ and Alt-O); an unfinished
// sequence or character is dropped. Returns the codes as decodeKeyByte.
int decodeKeyPause(KeyDecoder& decoder, unsigned char* out);

// How long to wait for the next byte before calling decodeKeyPause, in
// milliseconds: -1 (no limit) when nothing is pending or the bytes so far
// are part of a UTF-8 character, kEscapeWaitMs after a lone ESC,
// kSequenceWaitMs inside a sequence. Ready for poll().
int keyWaitTimeout(const KeyDecoder& decoder);

// Feeds `count` bytes; when `moreMayCome` is false no further byte follows
// them in time (decodeKeyPause is applied at the end). The codes go to
// out[0..capacity); a key whose codes do not fit is dropped whole. Returns
// the number of codes written.
int decodeKeys(KeyDecoder& decoder, const unsigned char* bytes, int count, bool moreMayCome,
               unsigned char* out, int capacity);
