#include "keys.h"

#include <random>
#include <string>

#include "console.h"
#include "testing.h"

namespace {

// Codes as "0 72 13".
std::string shown(const unsigned char* codes, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i > 0 ? " " : "") + std::to_string(codes[i]);
    return text;
}

// Decodes `bytes` as one burst followed by a pause.
std::string decode(KeyDecoder& decoder, std::string_view bytes, bool moreMayCome = false) {
    unsigned char codes[512];
    int count = decodeKeys(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), moreMayCome, codes, sizeof codes);
    return shown(codes, count);
}

std::string decode(std::string_view bytes, bool utf8 = true) {
    KeyDecoder decoder;
    startKeyDecoder(decoder, utf8);
    return decode(decoder, bytes);
}

// The same bytes arriving one read at a time, each soon after the last.
std::string decodeByteByByte(std::string_view bytes, bool utf8 = true) {
    KeyDecoder decoder;
    startKeyDecoder(decoder, utf8);
    std::string all;
    for (char byte : bytes) {
        std::string part = decode(decoder, std::string_view(&byte, 1), true);
        if (!part.empty()) all += (all.empty() ? "" : " ") + part;
    }
    std::string rest = decode(decoder, "", false);
    if (!rest.empty()) all += (all.empty() ? "" : " ") + rest;
    return all;
}

struct Case {
    std::string_view bytes;
    std::string_view codes;
};

// What terminals send, and what the program must see.
// clang-format off
constexpr Case kTerminalCases[] = {
    // Plain keys and line ends.
    {"a", "97"}, {"\x01", "1"}, {"\t", "9"}, {"\x03", "3"}, {"\x08", "8"}, {"\x7f", "8"},
    {std::string_view("\0", 1), ""},  // NUL would read as the start of an extended key
    {"\r", "13"}, {"\n", "13"}, {"\r\n", "13"}, {"\r\r\n\n", "13 13 13"}, {"\n\r", "13 13"},
    {"\x1b", "27"}, {"\x1b\x1b", "27 27"},
    // Cursor keys, CSI and SS3 forms, with modifiers.
    {"\x1b[A", "0 72"}, {"\x1b[B", "0 80"}, {"\x1b[C", "0 77"}, {"\x1b[D", "0 75"},
    {"\x1bOA", "0 72"}, {"\x1bOB", "0 80"}, {"\x1bOC", "0 77"}, {"\x1bOD", "0 75"},
    {"\x1b[1;5A", "0 72"}, {"\x1b[1;2B", "0 80"}, {"\x1bO5D", "0 75"}, {"\x1b[a", "0 72"},
    {"\x1bOa", "0 72"},
    // Home, End, Ins, Del, PgUp, PgDn in their vt220, xterm and rxvt forms.
    {"\x1b[H", "0 71"}, {"\x1b[F", "0 79"}, {"\x1bOH", "0 71"}, {"\x1bOF", "0 79"},
    {"\x1b[1~", "0 71"}, {"\x1b[4~", "0 79"}, {"\x1b[7~", "0 71"}, {"\x1b[8~", "0 79"},
    {"\x1b[2~", "0 82"}, {"\x1b[3~", "0 83"}, {"\x1b[5~", "0 73"}, {"\x1b[6~", "0 81"},
    {"\x1b[5;5~", "0 73"}, {"\x1b[3;2~", "0 83"}, {"\x1b[2^", "0 82"}, {"\x1b[6$", "0 81"},
    // Function keys.
    {"\x1bOP", "0 59"}, {"\x1bOQ", "0 60"}, {"\x1bOR", "0 61"}, {"\x1bOS", "0 62"},
    {"\x1b[11~", "0 59"}, {"\x1b[14~", "0 62"}, {"\x1b[15~", "0 63"}, {"\x1b[17~", "0 64"},
    {"\x1b[21~", "0 68"}, {"\x1b[23~", "0 133"}, {"\x1b[24~", "0 134"}, {"\x1b[1;5P", "0 59"},
    {"\x1b[1;3R", "0 61"}, {"\x1b[[A", "0 59"}, {"\x1b[[E", "0 63"},
    // Shift-TAB, the keypad in application mode, Alt with a key.
    {"\x1b[Z", "0 15"}, {"\x1bOM", "13"}, {"\x1bOp", "48"}, {"\x1bOk", "43"},
    {"\x1bq", "0 16"}, {"\x1b" "A", "0 30"}, {"\x1b" "1", "0 120"}, {"\x1b" "0", "0 129"},
    {"\x1b.", ""}, {"\x1b\r", "27 13"}, {"\x1b\x03", "27 3"},
    // Sequences that name no key are swallowed whole, whatever follows them.
    {"\x1b[99z", ""}, {"\x1b[?1;2c", ""}, {"\x1b[<0;10;5M", ""}, {"\x1b[200~x", "120"},
    {"\x1b[I", ""}, {"\x1b[ q", ""}, {"\x1bOz", ""}, {"\x1b[12;40R", ""}, {"\x1b[25~", ""},
    {"\x1b[99999999999999999999~", ""}, {"\x1b[Ax", "0 72 120"},
    // A sequence cut off by a control byte: the byte counts, the sequence not.
    {"\x1b[1;5\r", "13"}, {"\x1b[\x03", "3"}, {"\x1bO\x1b[B", "0 80"},
    // UTF-8 back to code page 437.
    {"\xc3\xa9", "130"}, {"\xe2\x98\xba", "1"}, {"\xc3\x9f", "225"}, {"\xe2\x96\x91", "176"},
    {"\xe2\x95\x94", "201"}, {"\xc2\xa0", "255"}, {"\xe2\x8c\x82", "127"}, {"\xe2\x96\xb2", "30"},
    {"\xce\xb2", "225"}, {"\xe2\x82\xac", ""}, {"\xf0\x9f\x98\x80", ""},
    // ... but no picture of a control code may act as that key (pasted text).
    {"\xe2\x99\xa5", ""}, {"\xe2\x99\xaa", ""}, {"\xe2\x86\x90", ""}, {"\xe2\x97\x98", ""},
    {"\xe2\x97\x8b", ""},
    // Malformed UTF-8 is dropped; the byte that cut a character off counts.
    {"\xff", ""}, {"\x80", ""}, {"\xc3", ""}, {"\xc3" "a", "97"}, {"\xc0\xaf", ""},
    {"\xe0\x80\xaf", ""}, {"\xed\xa0\x80", ""}, {"\xf4\x90\x80\x80", ""}, {"\xc3\x1b[A", "0 72"},
    {"\xe2\x98\r", "13"},
};
// clang-format on

TEST(Keys, TerminalSequences) {
    for (const Case& c : kTerminalCases)
        EXPECT_EQ(decode(c.bytes), c.codes) << testing::PrintToString(std::string(c.bytes));
}

TEST(Keys, SplitIntoSingleBytesGivesTheSame) {
    for (const Case& c : kTerminalCases)
        EXPECT_EQ(decodeByteByByte(c.bytes), c.codes)
            << testing::PrintToString(std::string(c.bytes));
}

TEST(Keys, WithoutUtf8BytesAreCodes) {
    EXPECT_EQ(decode("\x82", false), "130");
    EXPECT_EQ(decode("\xc3\xa9", false), "195 169");
    EXPECT_EQ(decode("\xff\x1b[A", false), "255 0 72");
    EXPECT_EQ(decode("\xe2\x99\xa5", false), "226 153 165");
}

// A pause (no byte within keyWaitTimeout) between bursts.
TEST(Keys, PauseDecidesALoneEscape) {
    struct Burst {
        std::string_view first, second, codes;
    } cases[] = {
        {"\x1b", "[A", "27 | 91 65"},   // ESC, then [ and A typed
        {"\x1b[", "A", "0 26 | 65"},    // Alt-[
        {"\x1bO", "A", "0 24 | 65"},    // Alt-O
        {"\x1b[1;", "5A", " | 53 65"},  // a cut-off sequence is dropped
        {"\xc3", "\xa9", " | 130"},     // a character waits for its rest
        {"\r", "\n", "13 | "},          // CR LF is one ENTER even across reads
    };
    for (const Burst& c : cases) {
        KeyDecoder decoder;
        startKeyDecoder(decoder, true);
        bool character = c.first == "\xc3";
        std::string codes = decode(decoder, c.first, character);
        codes += " | " + decode(decoder, c.second);
        EXPECT_EQ(codes, c.codes) << testing::PrintToString(std::string(c.first));
    }
}

// Bytes read apart from a lone ESC, however soon: only what continues a
// sequence goes on with it.
TEST(Keys, KeyTypedAfterALoneEscapeIsItsOwn) {
    struct Case {
        std::string_view first, second, codes;
    } cases[] = {
        {"\x1b", "q", "27 113"},         // ESC, then q: not Alt-Q
        {"\x1b", "\r", "27 13"},         // ESC, then ENTER
        {"\x1b", "\x1b[A", "27 0 72"},   // ESC, then Up
        {"\x1b", "[A", "0 72"},          // Up, cut after its ESC
        {"\x1b", "OP", "0 59"},          // F1, cut after its ESC
        {"\x1bq", "", "0 16"},           // Alt-Q, sent together
        {"\x1b", "\xc3\xa9", "27 130"},  // ESC, then a character
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        startKeyDecoder(decoder, true);
        std::string codes = decode(decoder, c.first, true);
        keyGapPassed(decoder);
        std::string rest = decode(decoder, c.second);
        if (!rest.empty()) codes += (codes.empty() ? "" : " ") + rest;
        EXPECT_EQ(codes, c.codes) << testing::PrintToString(std::string(c.first) + "|" +
                                                            std::string(c.second));
    }
}

TEST(Keys, WaitTimeouts) {
    struct Case {
        std::string_view bytes;
        int wait;
    } cases[] = {
        {"", -1},
        {"a", -1},
        {"\x1b", kEscapeWaitMs},
        {"\x1b[", kSequenceWaitMs},
        {"\x1b[1;5", kSequenceWaitMs},
        {"\x1bO", kSequenceWaitMs},
        {"\x1b[A", -1},
        {"\xe2\x98", -1},
        {"\x1b[[", kSequenceWaitMs},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        startKeyDecoder(decoder, true);
        decode(decoder, c.bytes, true);
        EXPECT_EQ(keyWaitTimeout(decoder), c.wait) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Keys, KeyThatDoesNotFitIsDroppedWhole) {
    KeyDecoder decoder;
    startKeyDecoder(decoder, true);
    const unsigned char bytes[] = {'a', 0x1b, '[', 'A', 'b'};
    unsigned char codes[2];
    EXPECT_EQ(shown(codes, decodeKeys(decoder, bytes, 5, false, codes, 2)), "97 98");
}

// Whatever the bytes, an extended code is always followed by a scan code,
// and NUL never comes alone.
TEST(Keys, AnyBytesGiveWellFormedCodes) {
    std::mt19937 random(437);
    const unsigned char alphabet[] = {0x1b, '[',  'O',  ';',  '1',  '5',  '~', 'A', 'P', 0xc3,
                                      0xe2, 0x98, 0xa9, 0x80, '\r', '\n', 0,   3,   'z', '?'};
    for (bool utf8 : {true, false}) {
        KeyDecoder decoder;
        startKeyDecoder(decoder, utf8);
        for (int i = 0; i < 200000; ++i) {
            unsigned char codes[kMaxKeyCodes];
            unsigned char byte = random() % 4 == 0 ? static_cast<unsigned char>(random())
                                                   : alphabet[random() % sizeof alphabet];
            int count = random() % 50 == 0 ? decodeKeyPause(decoder, codes)
                                           : decodeKeyByte(decoder, byte, codes);
            ASSERT_LE(count, kMaxKeyCodes);
            if (count > 0 && codes[0] == kExtended) {
                ASSERT_EQ(count, 2);
                ASSERT_NE(codes[1], 0);
                ASSERT_NE(codes[1], kKeyBreak);  // a scan code must not read as Ctrl-C
            }
            if (count == 2 && codes[0] != kExtended) {
                ASSERT_EQ(codes[0], kKeyEscape);
            }
        }
    }
}

}  // namespace
