// What the number the user gave setup is: a telephone number, or a host name
// or address with an optional port (host, host:port, 10.0.0.1:23,
// [v6]:port), which WiFi modems and modem emulators dial; and the dial
// command it becomes for a modem profile. Whatever the profile says, nothing
// that could end the dial command or start another reaches the modem.
#pragma once

#include <string_view>

#include "line/dialer.h"
#include "line/modemprofile.h"

enum class NumberKind { Telephone, Host };

inline constexpr int kHostMax = 100;

struct DialNumber {
    NumberKind kind = NumberKind::Telephone;
    char telephone[kDialMax] = {};  // the dial characters (dialString)
    char host[kHostMax] = {};       // name or address, a v6 one in its brackets
    int port = 0;                   // 0: none given
};

enum class NumberFault {
    None,
    Empty,
    TooLong,
    Refused,  // a character no number or host name holds: `refused`
    BadPort,  // the port is no number of 1-65535
};

struct NumberReading {
    NumberFault fault = NumberFault::None;
    char refused = '\0';
};

// A host when it holds a letter other than the dial modifiers W P T, a colon
// or a bracket, or is a dotted IPv4 address; a telephone number otherwise.
NumberReading readNumber(std::string_view number, DialNumber& out);

inline constexpr int kDialCommandMax = 160;

enum class DialRefusal {
    None,
    NoHosts,  // the profile dials telephone numbers only
    Unsafe,   // the command would hold `refused`
};

// The dial command for `number` as `profile` wants it, upper case where the
// device needs it.
DialRefusal dialCommand(const ModemProfile& profile, const DialNumber& number,
                        char (&out)[kDialCommandMax], char& refused);

// The number as the user reads it: "5551234", "bbs.example.net:23".
void numberText(const DialNumber& number, char (&out)[kDialCommandMax]);

// `command` in upper case when `upperOnly`, as it then goes to the modem.
void modemCase(char* command, bool upperOnly);
