#include "keys.h"

#include "console.h"
#include "cp437.h"

namespace {

enum State : unsigned char {
    kGround,
    kEscape,     // ESC seen
    kCsi,        // ESC [ seen, parameters may follow
    kCsiLinux,   // ESC [ [ seen: the Linux console's F1-F5
    kSs3,        // ESC O seen
    kCharacter,  // inside a UTF-8 character
};

constexpr int kParameterMax = 9999;  // larger numbers name no key; keeps the sum in range
constexpr int kScanShiftTab = 15;
constexpr int kScanF11 = 133, kScanF12 = 134;
constexpr int kScanAltBracket = 26, kScanAltO = 24;

// The PC's Alt-letter scan codes, 'a' to 'z'.
constexpr unsigned char kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int kScanAlt1 = 120;  // Alt-1 .. Alt-9 are 120..128, Alt-0 129

// The VT220 numbered keys, ESC [ n ~, by n (rxvt ends the shifted forms in
// $, ^ or @); 0 where n names no key.
constexpr unsigned char kNumberedKeys[] = {
    0,         kScanHome, kScanInsert, kScanDelete, kScanEnd, kScanPageUp, kScanPageDown,
    kScanHome, kScanEnd,  0,           0,           59,       60,          61,
    62,        63,        0,           64,          65,       66,          67,
    68,        0,         kScanF11,    kScanF12,
};

// Finals shared by the CSI and SS3 forms: cursor keys, Home, End, F1-F4.
struct Final {
    unsigned char final, scan;
};
constexpr Final kCursorFinals[] = {
    {'A', kScanUp},   {'B', kScanDown}, {'C', kScanRight}, {'D', kScanLeft},
    {'a', kScanUp},   {'b', kScanDown}, {'c', kScanRight}, {'d', kScanLeft},  // rxvt
    {'H', kScanHome}, {'F', kScanEnd},  {'P', 59},         {'Q', 60},
    {'R', 61},        {'S', 62},
};

int numberedKeyScan(int number) {
    return number >= 0 && number < static_cast<int>(sizeof kNumberedKeys) ? kNumberedKeys[number]
                                                                          : 0;
}

int cursorKeyScan(unsigned char final) {
    for (const Final& entry : kCursorFinals)
        if (entry.final == final) return entry.scan;
    return 0;
}

// An extended key: kExtended and `scan` into out; nothing for scan 0.
int putExtendedKey(unsigned char* out, int scan) {
    if (scan == 0) return 0;
    out[0] = kExtended;
    out[1] = static_cast<unsigned char>(scan);
    return 2;
}

// A key of one code into out.
int putKey(unsigned char* out, int code) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
}

// An escape sequence begins: `state` says which kind, no parameter yet.
void startSequence(KeyDecoder& d, State state) {
    d.state = state;
    d.sawParameter = false;
    d.privateSequence = false;
    d.parameters[0] = d.parameters[1] = 0;
    d.parameterCount = 1;
}

int finishCsi(KeyDecoder& d, unsigned char final, unsigned char* out) {
    if (d.privateSequence) return 0;  // mouse reports, answers to queries
    switch (final) {
        case '~':
        case '^':
        case '$':
        case '@':
            return putExtendedKey(out, numberedKeyScan(d.parameters[0]));
        case 'Z':
            return putExtendedKey(out, kScanShiftTab);
        case 'R':  // with a row other than 1 it is a cursor position report
            if (d.parameterCount > 1 && d.parameters[0] != 1) {
                if (d.reports < 2) d.reportColumns[d.reports] = d.parameters[1];
                ++d.reports;
                return 0;
            }
            return putExtendedKey(out, cursorKeyScan(final));
        default:
            return putExtendedKey(out, cursorKeyScan(final));
    }
}

int finishSs3(unsigned char final, unsigned char* out) {
    // The keypad in application mode.
    if (final == 'M') return putKey(out, kKeyEnter);
    if (final == 'I') return putKey(out, kKeyTab);
    if (final == 'X') return putKey(out, '=');
    if (final >= 'j' && final <= 'y') return putKey(out, "*+,-./0123456789"[final - 'j']);
    return putExtendedKey(out, cursorKeyScan(final));
}

int ground(KeyDecoder& d, unsigned char byte, unsigned char* out, bool wasCr);

int startCharacter(KeyDecoder& d, unsigned char byte) {
    d.lowest = 0x80;
    d.highest = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        d.continuations = 1;
        d.character = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.continuations = 2;
        d.character = byte & 0x0F;
        if (byte == 0xE0) d.lowest = 0xA0;   // no overlong forms
        if (byte == 0xED) d.highest = 0x9F;  // no surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.continuations = 3;
        d.character = byte & 0x07;
        if (byte == 0xF0) d.lowest = 0x90;
        if (byte == 0xF4) d.highest = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;  // a stray continuation byte or a byte UTF-8 never uses
    }
    d.state = kCharacter;
    return 0;
}

int continueCharacter(KeyDecoder& d, unsigned char byte, unsigned char* out) {
    if (byte < d.lowest || byte > d.highest) {
        d.state = kGround;  // the character is cut off: drop it, the byte starts afresh
        return ground(d, byte, out, false);
    }
    d.character = (d.character << 6) | (byte & 0x3F);
    d.lowest = 0x80;
    d.highest = 0xBF;
    if (--d.continuations > 0) return 0;
    d.state = kGround;
    int code = unicodeToCp437(d.character);
    switch (code) {
        case -1:
        case kKeyBreak:
        case kKeyBackspace:
        case kKeyTab:
        case kKeyEnter:
        case kKeyEscape:
            return 0;
        default:
            return putKey(out, code);
    }
}

int ground(KeyDecoder& d, unsigned char byte, unsigned char* out, bool wasCr) {
    switch (byte) {
        case 0x00:
            return 0;  // NUL has no key of its own worth giving
        case 0x1B:
            d.state = kEscape;
            return 0;
        case '\r':
            d.afterCr = true;
            return putKey(out, kKeyEnter);
        case '\n':
            return wasCr ? 0 : putKey(out, kKeyEnter);
        case 0x08:
        case 0x7F:
            return putKey(out, kKeyBackspace);
        default:
            break;
    }
    if (byte < 0x80 || !d.utf8) return putKey(out, byte);
    return startCharacter(d, byte);
}

int escape(KeyDecoder& d, unsigned char byte, unsigned char* out) {
    bool alone = d.escapeAlone;
    d.escapeAlone = false;
    if (alone && byte != '[' && byte != 'O') {
        // Typed after the ESC, not sent with it: a key of its own.
        d.state = kGround;
        out[0] = kKeyEscape;
        return 1 + ground(d, byte, out + 1, false);
    }
    if (byte == '[') {
        startSequence(d, kCsi);
        return 0;
    }
    if (byte == 'O') {
        startSequence(d, kSs3);
        return 0;
    }
    if (byte == 0x1B) return putKey(out, kKeyEscape);  // the second ESC may start a sequence
    d.state = kGround;
    if (byte >= 'a' && byte <= 'z') return putExtendedKey(out, kAltLetters[byte - 'a']);
    if (byte >= 'A' && byte <= 'Z') return putExtendedKey(out, kAltLetters[byte - 'A']);
    if (byte >= '1' && byte <= '9') return putExtendedKey(out, kScanAlt1 + byte - '1');
    if (byte == '0') return putExtendedKey(out, kScanAlt1 + 9);
    if (byte >= 0x20 && byte <= 0x7E) return 0;  // Alt with a key that has no Alt code
    out[0] = kKeyEscape;
    return 1 + ground(d, byte, out + 1, false);
}

// A parameter or intermediate byte of a CSI or SS3 sequence.
void parameter(KeyDecoder& d, unsigned char byte) {
    d.sawParameter = true;
    if (byte >= '0' && byte <= '9') {
        if (d.parameterCount <= 2) {
            int& value = d.parameters[d.parameterCount - 1];
            value = value * 10 + (byte - '0');
            if (value > kParameterMax) value = kParameterMax;
        }
    } else if (byte == ';') {
        if (d.parameterCount < 3) ++d.parameterCount;
    } else if (byte != ':') {
        d.privateSequence = true;  // < = > ? or an intermediate byte
    }
}

int sequence(KeyDecoder& d, unsigned char byte, unsigned char* out) {
    if (d.state == kCsi && byte == '[' && !d.sawParameter) {
        d.state = kCsiLinux;
        return 0;
    }
    // rxvt ends its shifted keys in '$', which is otherwise an intermediate byte.
    bool rxvtFinal = byte == '$' && d.state == kCsi && !d.privateSequence;
    if (byte >= 0x20 && byte <= 0x3F && !rxvtFinal) {
        parameter(d, byte);
        return 0;
    }
    State state = static_cast<State>(d.state);
    d.state = kGround;
    if (byte < 0x20 || byte > 0x7E) return ground(d, byte, out, false);  // cut off: dropped
    if (state == kCsiLinux)
        return byte >= 'A' && byte <= 'E' ? putExtendedKey(out, kScanF1 + byte - 'A') : 0;
    if (state == kSs3) return d.privateSequence ? 0 : finishSs3(byte, out);
    return finishCsi(d, byte, out);
}

}  // namespace

void startKeyDecoder(KeyDecoder& decoder, bool utf8) {
    decoder = KeyDecoder{};
    decoder.utf8 = utf8;
}

int decodeKeyByte(KeyDecoder& decoder, unsigned char byte, unsigned char* out) {
    bool wasCr = decoder.afterCr;
    decoder.afterCr = false;
    switch (decoder.state) {
        case kEscape:
            return escape(decoder, byte, out);
        case kCsi:
        case kCsiLinux:
        case kSs3:
            return sequence(decoder, byte, out);
        case kCharacter:
            return continueCharacter(decoder, byte, out);
        default:
            return ground(decoder, byte, out, wasCr);
    }
}

void keyGapPassed(KeyDecoder& decoder) { decoder.escapeAlone = decoder.state == kEscape; }

int decodeKeyPause(KeyDecoder& decoder, unsigned char* out) {
    State state = static_cast<State>(decoder.state);
    decoder.state = kGround;
    decoder.escapeAlone = false;
    switch (state) {
        case kEscape:
            return putKey(out, kKeyEscape);
        case kCsi:
            return decoder.sawParameter ? 0 : putExtendedKey(out, kScanAltBracket);
        case kSs3:
            return decoder.sawParameter ? 0 : putExtendedKey(out, kScanAltO);
        default:
            return 0;
    }
}

int keyWaitTimeout(const KeyDecoder& decoder) {
    switch (decoder.state) {
        case kEscape:
            return kEscapeWaitMs;
        case kCsi:
        case kCsiLinux:
        case kSs3:
            return kSequenceWaitMs;
        default:
            return -1;
    }
}

int decodeKeys(KeyDecoder& decoder, const unsigned char* bytes, int count, bool moreMayCome,
               unsigned char* out, int capacity) {
    int written = 0;
    unsigned char codes[kMaxKeyCodes];
    auto take = [&](int n) {
        if (written + n > capacity) return;
        for (int i = 0; i < n; ++i) out[written++] = codes[i];
    };
    for (int i = 0; i < count; ++i) take(decodeKeyByte(decoder, bytes[i], codes));
    if (!moreMayCome) take(decodeKeyPause(decoder, codes));
    return written;
}
