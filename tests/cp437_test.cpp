/*
 * Checks the conversion between code page 437 and Unicode both ways, and the ASCII and
 * line-drawing substitutes for its glyphs. Sweeps over all 256 codes test general rules, and
 * tables of known pairs fix single values, which a round trip alone cannot do: it would also
 * succeed with two codes swapped. The tests share no state and may run in any order.
 */
#include "cp437.h"

#include <iconv.h>

#include "testing.h"

namespace {

// Covers both control ranges and DEL. U+00A0 lies just outside, so the no-break space of code 0xFF
// passes.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TEST(Cp437, EveryCodeShowsAPrintableGlyph) {
    for (int code = 0; code < 256; ++code) {
        char32_t glyph = cp437Glyph(static_cast<unsigned char>(code));
        EXPECT_FALSE(isControl(glyph)) << "code " << code;
        // Surrogates are halves of UTF-16 pairs and no characters by themselves.
        EXPECT_FALSE(glyph >= 0xD800 && glyph < 0xE000) << "code " << code;
    }
}

TEST(Cp437, EveryCodeRoundTrips) {
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(code))), code);
}

// The C library's own table of the code page, where it has one, as a second opinion
// on 0x80-0xFF (it gives the control codes for 0x00-0x1F and 0x7F).
TEST(Cp437, UpperHalfAgreesWithTheCLibrary) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would fill the four
    // bytes of room.
    iconv_t convert = iconv_open("UTF-32LE", "IBM437");
    if (convert == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 in iconv";
    for (int code = 0x80; code < 256; ++code) {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char* from = &in;
        char* to = reinterpret_cast<char*>(out);
        size_t left = 1, room = sizeof out;
        ASSERT_NE(iconv(convert, &from, &left, &to, &room), static_cast<size_t>(-1));
        // Lowest byte first: code 0xE1 gives DF 00 00 00, so 0xDF.
        char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
        EXPECT_EQ(cp437ToUnicode(static_cast<unsigned char>(code)), expected) << "code " << code;
    }
    iconv_close(convert);
}

TEST(Cp437, KnownCodes) {
    struct Case {
        unsigned char code;
        char32_t unicode;
    } cases[] = {
        {0x00, 0x0000}, {0x01, 0x263A}, {0x03, 0x2665}, {0x0D, 0x266A}, {0x1B, 0x2190},
        {0x20, U' '},   {0x41, U'A'},   {0x7E, U'~'},   {0x7F, 0x2302}, {0x80, 0x00C7},
        {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xBA, 0x2551}, {0xC9, 0x2554},
        {0xCD, 0x2550}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << int(c.code);
    EXPECT_EQ(cp437Glyph(0x00), U' ');  // NUL shows as a blank, as on the text screen
}

TEST(Cp437, UnicodeWithoutACode) {
    for (char32_t c : {char32_t(0x20AC), char32_t(0x00C0), char32_t(0x0100), char32_t(0xFFFD),
                       char32_t(0x1F600), char32_t(0x80), char32_t(0x110000)})
        EXPECT_EQ(unicodeToCp437(c), -1) << std::hex << uint32_t(c);
    // Works in this direction only: 0xE1 converts back to U+00DF, not to beta.
    EXPECT_EQ(unicodeToCp437(0x03B2), 0xE1);  // beta is written with the sharp s
    EXPECT_EQ(unicodeToCp437(0x2126), 0xEA);  // the ohm sign is omega
}

TEST(Cp437, FallbacksArePrintableAscii) {
    for (int code = 0; code < 256; ++code) {
        auto byte = static_cast<unsigned char>(code);
        char ascii = cp437Ascii(byte);
        EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << "code " << code;
        // Plain ASCII must stand for itself. 0x7F is left out, as its glyph is U+2302 and needs a
        // substitute.
        if (code >= 0x20 && code < 0x7F) {
            EXPECT_EQ(ascii, code);
        }
        // 0 means that the code has no line-drawing letter.
        char letter = cp437LineDrawing(byte);
        // The letters of the line-drawing set that terminfo's acsc names.
        if (letter != 0) {
            EXPECT_NE(std::string_view("+,-.0`afghijklmnopqrstuvwxyz{|}~").find(letter),
                      std::string_view::npos)
                << "code " << code;
        }
    }
}

TEST(Cp437, FallbackSpotChecks) {
    // Double and single lines share a letter but may differ in ASCII: 0xCD and 0xC4 are both 'q',
    // yet '=' and '-'.
    struct Case {
        unsigned char code;
        char letter, ascii;
    } cases[] = {
        {0xC9, 'l', '+'}, {0xBB, 'k', '+'}, {0xC8, 'm', '+'}, {0xBC, 'j', '+'}, {0xCD, 'q', '='},
        {0xBA, 'x', '|'}, {0xCB, 'w', '+'}, {0xCA, 'v', '+'}, {0xC4, 'q', '-'}, {0xB3, 'x', '|'},
        {0xB1, 'a', '#'}, {0x18, '-', '^'}, {0x19, '.', 'v'}, {0x1B, ',', '<'}, {0x82, 0, 'e'},
        {0x41, 0, 'A'},   {0x00, 0, ' '},   {0xFF, 0, ' '},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437LineDrawing(c.code), c.letter) << int(c.code);
        EXPECT_EQ(cp437Ascii(c.code), c.ascii) << int(c.code);
    }
}

}  // namespace
