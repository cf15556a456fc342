/*
 * Sorts what the user typed into a telephone number or a network host, and builds the modem
 * command that dials it. readNumber decides by the characters alone and hands the text to readHost
 * or to dialString, which fill a DialNumber or name the fault. dialCommand then joins that to the
 * profile's prefix and checks the finished text before it is given out. Port 0 means throughout
 * that none was given.
 */
#include "line/dialnumber.h"

#include <cstdio>
#include <cstring>

#include "trimmed.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f', so one range covers both cases.
bool isHex(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Four groups of one to three digits, none over 255.
bool dottedAddress(std::string_view text) {
    int groups = 0;
    while (groups < 4) {
        int value = 0, digits = 0;
        // Reads up to four digits so that a group of four is seen and refused, while `value` stays
        // at 9999 or less.
        while (!text.empty() && isDigit(text.front()) && digits < 4) {
            value = value * 10 + (text.front() - '0');
            ++digits;
            text.remove_prefix(1);
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++groups;
        if (groups < 4) {
            if (text.empty() || text.front() != '.') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty() || text.front() == ':';
}

bool looksLikeHost(std::string_view text) {
    for (char c : text) {
        if (c == ':' || c == '[' || c == ']') return true;
        // W, P and T prove nothing, being dial modifiers too: "9W5551234" stays a telephone
        // number, while the b in "bbs.example.net" makes it a host.
        if (isLetter(c) && std::strchr("WwPpTt", c) == nullptr) return true;
    }
    return dottedAddress(text);
}

NumberReading refusedAt(char c) { return {NumberFault::Refused, c}; }

// Writes to `out` only once everything has passed, so a fault leaves it as readNumber cleared it.
// "[::1]:23" gives host "[::1]", brackets kept, and port 23. Inside the brackets only the
// characters are checked, not the form of the address.
NumberReading readHost(std::string_view text, DialNumber& out) {
    std::string_view name = text, port;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return refusedAt('[');
        for (char c : text.substr(1, close - 1)) {
            if (!isHex(c) && c != ':' && c != '.') return refusedAt(c);
        }
        if (close == 1) return refusedAt(']');
        name = text.substr(0, close + 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return refusedAt(rest.front());
        if (!rest.empty()) port = rest.substr(1);
        // A colon with nothing after it leaves `port` empty, which further down would pass for no
        // port at all.
        if (rest == ":") return {NumberFault::BadPort};
    } else {
        size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            name = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty()) return {NumberFault::BadPort};
        }
        if (name.empty()) return refusedAt(':');  // ":23", or a v6 address without brackets
        for (char c : name) {
            if (!isLetter(c) && !isDigit(c) && c != '.' && c != '-' && c != '_')
                return refusedAt(c);
        }
    }
    int value = 0;
    for (char c : port) {
        if (c == ':') return refusedAt(c);  // an unbracketed v6 address
        if (!isDigit(c))
            return port.find_first_not_of("0123456789:") != std::string_view::npos
                       ? refusedAt(c)
                       : NumberReading{NumberFault::BadPort};
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits ends here before `value` can overflow.
        if (value > 65535) return {NumberFault::BadPort};
    }
    // A typed 0 is refused because dialCommand would take it as no port and put the profile's in
    // its place.
    if (!port.empty() && value == 0) return {NumberFault::BadPort};
    if (name.size() >= sizeof out.host) return {NumberFault::TooLong};
    out.kind = NumberKind::Host;
    // `name` is a view into longer text with no NUL at its end, hence the explicit length.
    std::snprintf(out.host, sizeof out.host, "%.*s", static_cast<int>(name.size()), name.data());
    out.port = value;
    return {};
}

}  // namespace

NumberReading readNumber(std::string_view number, DialNumber& out) {
    out = DialNumber{};
    number = trimmed(number, " \t");
    if (number.empty()) return {NumberFault::Empty};
    // Has to come before dialString, whose `refused` uses NUL to say that no character was
    // refused.
    if (number.find('\0') != std::string_view::npos) return refusedAt('\0');
    if (looksLikeHost(number)) return readHost(number, out);
    char refused = '\0';
    if (dialString(number, out.telephone, refused)) return {};
    if (refused != '\0') return refusedAt(refused);
    // With nothing refused, only two causes remain. "(-)" leaves an empty string; a number that is
    // too long has already filled the buffer.
    return {out.telephone[0] == '\0' ? NumberFault::Empty : NumberFault::TooLong};
}

void modemCase(char* command, bool upperOnly) {
    if (!upperOnly) return;
    for (; *command != '\0'; ++command) {
        if (*command >= 'a' && *command <= 'z') *command = static_cast<char>(*command - 32);
    }
}

void numberText(const DialNumber& number, char (&out)[kDialCommandMax]) {
    if (number.kind == NumberKind::Telephone) {
        std::snprintf(out, sizeof out, "%s", number.telephone);
    } else if (number.port > 0) {
        // Shows only a port the user gave; the profile's default, which dialCommand adds, does not
        // appear.
        std::snprintf(out, sizeof out, "%s:%d", number.host, number.port);
    } else {
        std::snprintf(out, sizeof out, "%s", number.host);
    }
}

// `out` is filled before the checks, so it may be sent only when None is returned. `refused` stays
// NUL for NoHosts.
DialRefusal dialCommand(const ModemProfile& profile, const DialNumber& number,
                        char (&out)[kDialCommandMax], char& refused) {
    refused = '\0';
    if (number.kind == NumberKind::Telephone) {
        std::snprintf(out, sizeof out, "%s%s", profile.dial, number.telephone);
    } else {
        if (profile.hostDial[0] == '\0') return DialRefusal::NoHosts;
        // The number's own port goes before the profile's; if both are 0, the host is sent without
        // one.
        int port = number.port > 0 ? number.port : profile.hostPort;
        char target[kHostMax + 16];
        if (port > 0) {
            std::snprintf(target, sizeof target, "%s:%d", number.host, port);
        } else {
            std::snprintf(target, sizeof target, "%s", number.host);
        }
        const char* quote = profile.quoteHost ? "\"" : "";
        // The precisions hold the command to 15 + 1 + 108 + 1 = 125 characters and the NUL.
        std::snprintf(out, sizeof out, "%.15s%s%.108s%s", profile.hostDial, quote, target, quote);
    }
    // Done before the checks below, so that they see the very bytes the modem will get.
    modemCase(out, profile.upperOnly);
    // The prefix is checked as a command of its own; what follows it is a
    // telephone number's dial characters or a host name's letters, digits and
    // . - _ : [ ], and once more here every character that could end the
    // line or the dial.
    const char* prefix = number.kind == NumberKind::Telephone ? profile.dial : profile.hostDial;
    if (!safeModemCommand(prefix, refused)) return DialRefusal::Unsafe;
    for (const char* c = out; *c != '\0'; ++c) {
        // As unsigned, bytes from 0x80 up fall under the upper bound's test instead of counting as
        // negative where char is signed.
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte >= 0x7f || *c == ';' || std::strncmp(c, "+++", 3) == 0) {
            refused = *c;
            return DialRefusal::Unsafe;
        }
    }
    return DialRefusal::None;
}
