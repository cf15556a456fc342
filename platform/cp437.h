// Code page 437, the character set of the text screen, and Unicode, the
// character set of today's terminals; plus what to show where a terminal has
// no Unicode.
#pragma once

// The Unicode character that `code` stands for: 0x00 is U+0000, 0x01-0x1F
// and 0x7F their pictures (U+263A for 0x01 ... U+25BC for 0x1F, U+2302 for
// 0x7F), 0x20-0x7E ASCII, 0x80-0xFF the accented letters, box drawing, Greek
// and mathematical signs, 0xFF the no-break space.
char32_t cp437ToUnicode(unsigned char code);

// What a Unicode terminal shows for `code`: cp437ToUnicode(code), except that
// 0x00 shows as a blank. Never a control character (C0, DEL or C1).
char32_t cp437Glyph(unsigned char code);

// The code that stands for `c` (the inverse of cp437ToUnicode, so U+0000 gives
// 0 and U+0041 gives 'A'), or -1 when code page 437 has none. A few look-alikes
// are taken as well: Greek beta for 0xE1, the ohm sign for 0xEA, Greek mu
// for 0xE6, n-ary sum for 0xE4, empty set for 0xED, element of for 0xEE.
int unicodeToCp437(char32_t c);

// For a terminal without Unicode: the letter of the terminal's line-drawing
// set (as the terminfo acsc capability names them: 'q' a horizontal line,
// 'l' an upper-left corner, 'a' a checker board ...) that shows `code`
// best, or 0 when none does and cp437Ascii is shown instead. Double lines
// become single ones.
char cp437LineDrawing(unsigned char code);

// The printable ASCII character (0x20-0x7E) closest to `code`: itself for
// 0x20-0x7E, the bare letter for an accented one, '+', '-', '|' and '='
// for box drawing, '#' for blocks, a blank for 0x00 and 0xFF.
char cp437Ascii(unsigned char code);
