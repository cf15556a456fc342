// Glyphs: what each code page 437 code is sent as on this terminal.
#include <cstring>
#include <cwchar>

#include "../cp437.h"
#include "state.h"

namespace presenter {

namespace {

// Writes the UTF-8 bytes of `c` without a terminator and returns how many. Three bytes is the
// longest form built, so `c` must lie below 0x10000. U+2500, for example, becomes E2 94 80.
int utf8Encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

}  // namespace

void prepareGlyphs() {
    const TermInfo& info = *p.info;
    std::memset(p.lineDrawingBytes, 0, sizeof p.lineDrawingBytes);
    if (info.lineDrawingOn != nullptr && info.lineDrawingOff != nullptr &&
        info.lineDrawingSet != nullptr) {
        // The set is a string of pairs: the letter asked for, then the byte this terminal wants
        // for it. An odd byte left at the end is ignored, and the mask keeps the index within 0 to
        // 127.
        for (const char* pair = info.lineDrawingSet; pair[0] != '\0' && pair[1] != '\0'; pair += 2)
            p.lineDrawingBytes[pair[0] & 0x7F] = pair[1];
    }
    for (int code = 0; code < 256; ++code) {
        Glyph& glyph = p.glyphs[code];
        glyph = Glyph{};
        char letter = cp437LineDrawing(static_cast<unsigned char>(code));
        char32_t unicode = cp437Glyph(static_cast<unsigned char>(code));
        // Only a character one column wide may go out as UTF-8, because the cursor is counted on
        // by one column a cell. wcwidth answers for the current locale, so the locale must be set
        // before this runs.
        if (p.options.utf8 && wcwidth(static_cast<wchar_t>(unicode)) == 1) {
            glyph.length = static_cast<unsigned char>(utf8Encode(unicode, glyph.bytes));
        } else if (letter != 0 && p.lineDrawingBytes[letter & 0x7F] != 0) {
            glyph.bytes[0] = p.lineDrawingBytes[letter & 0x7F];
            glyph.lineDrawing = true;
        } else {
            glyph.bytes[0] = cp437Ascii(static_cast<unsigned char>(code));
        }
        // Depends on the bytes chosen above, so it has to come after them. A space byte in the
        // line-drawing set does not count, since there it may show as something else.
        glyph.blank = !glyph.lineDrawing && glyph.length == 1 && glyph.bytes[0] == ' ';
        p.repeatable[code] =
            info.repeat != nullptr &&
            (glyph.length == 1 ? p.options.repeatOneByte : p.options.repeatMultiByte);
    }
}

// The same glyph in the same look (a blank's foreground counts too: a
// terminal keeps it, and a program may ask for it).
bool sameOnScreen(const Shown& a, const Shown& b) {
    // Compares what is sent rather than the codes, so two codes that fall back to the same ASCII
    // character count as equal and cause no output.
    const Glyph& ga = p.glyphs[a.code];
    const Glyph& gb = p.glyphs[b.code];
    return a.look == b.look && ga.length == gb.length && ga.lineDrawing == gb.lineDrawing &&
           std::memcmp(ga.bytes, gb.bytes, ga.length) == 0;
}

void writeGlyph(const Glyph& glyph) { put(glyph.bytes, glyph.length); }

}  // namespace presenter
