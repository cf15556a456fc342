#include "cp437.h"

#include <algorithm>
#include <array>

namespace {

// The codes below 0x20 and 0x80 and above; 0x20-0x7E are ASCII and 0x7F is
// the house.
constexpr char16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char16_t kHouse = 0x2302;
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr char32_t unicodeOf(int code) {
    if (code < 0x20) return kLow[code];
    if (code < 0x7F) return static_cast<char32_t>(code);
    if (code == 0x7F) return kHouse;
    return kHigh[code - 0x80];
}

struct Reverse {
    char32_t unicode;
    unsigned char code;
};
constexpr Reverse kLookAlikes[] = {
    {0x03B2, 0xE1},  // beta, for which the sharp s serves
    {0x2126, 0xEA},  // ohm sign
    {0x03BC, 0xE6},  // Greek mu
    {0x2211, 0xE4},  // n-ary sum
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of
};
constexpr int kReverseCount = 256 + static_cast<int>(std::size(kLookAlikes));

// Sorted by Unicode at compile time, for a binary search per typed character.
constexpr std::array<Reverse, kReverseCount> kReverse = [] {
    std::array<Reverse, kReverseCount> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = {unicodeOf(code), static_cast<unsigned char>(code)};
    int next = 256;
    for (const Reverse& alike : kLookAlikes) table[next++] = alike;
    std::sort(table.begin(), table.end(),
              [](const Reverse& a, const Reverse& b) { return a.unicode < b.unicode; });
    return table;
}();

// Line-drawing letters for 0xB0-0xDF, then for the few others.
constexpr char kBoxLetters[] =
    "aaaxuuukkuxkjjjk"   // B0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "mvwtqnttmlvwtqnv"   // C0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "vwwmmllnnjl00000";  // D0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
struct Letter {
    unsigned char code;
    char letter;
};
constexpr Letter kOtherLetters[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'},
    {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
};

// ASCII stand-ins for 0x00-0x1F and 0x80-0xFF.
constexpr char kAsciiLow[] = " oo*****#o#oodd*><|!PS_|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"   // 80 Çüéâäàåçêëèïîì ÄÅ
    "EaAooouuyOUcLYPf"   // 90 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--%%!<>"   // A0 áíóúñÑªº¿⌐¬½¼¡«»
    "###|++++++|+++++"   // B0 ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++=++"   // C0 └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#####"   // D0 ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpSsutFOOd8fen"   // E0 αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><||/~o..vn2# ";  // F0 ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break space
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129);
static_assert(sizeof kBoxLetters == 49);

}  // namespace

char32_t cp437ToUnicode(unsigned char code) { return unicodeOf(code); }

char32_t cp437Glyph(unsigned char code) { return code == 0 ? U' ' : unicodeOf(code); }

int unicodeToCp437(char32_t c) {
    auto found = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                  [](const Reverse& r, char32_t u) { return r.unicode < u; });
    return found != kReverse.end() && found->unicode == c ? found->code : -1;
}

char cp437LineDrawing(unsigned char code) {
    if (code >= 0xB0 && code <= 0xDF) return kBoxLetters[code - 0xB0];
    for (const Letter& other : kOtherLetters)
        if (other.code == code) return other.letter;
    return 0;
}

char cp437Ascii(unsigned char code) {
    if (code < 0x20) return kAsciiLow[code];
    if (code < 0x7F) return static_cast<char>(code);
    if (code == 0x7F) return '^';
    return kAsciiHigh[code - 0x80];
}
