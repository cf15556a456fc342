// Dialing the host through a Hayes modem: reset it and wait for OK, dial the
// number, and read its answer. Every step and the modem's answer is shown on
// a status line of its own; a key cancels at any moment.
#pragma once

#include <string_view>

#include "line/modemprofile.h"
#include "line/serialline.h"

enum class ModemReply {
    None,  // not a result code (an echoed command, a blank line, noise)
    Ok,
    Connect,
    Ring,
    Busy,
    NoCarrier,
    NoDialtone,
    NoAnswer,
    Error,
};

// The result code a line from the modem holds, in words or as Hayes's digits
// (blanks around it ignored); for CONNECT the rate that follows it goes to
// `connectRate` (0 when none).
ModemReply modemReply(std::string_view line, int& connectRate);

// What the user reads when the call ended with `reply`.
const char* replyMeaning(ModemReply reply);

inline constexpr int kDialMax = 64;

// The telephone number as the modem may be sent it: digits and the dial
// modifiers , W P T @ ! * #; blanks, dashes, dots and brackets dropped. False
// for an empty number and for any other character, which the modem would take
// as a command of its own (";" for one); that character goes to `refused`.
bool dialString(std::string_view number, char (&out)[kDialMax], char& refused);

enum class DialEnd {
    Connected,
    Failed,     // the modem answered the dial with a failure, or stayed silent
    NoModem,    // no OK to the reset
    Cancelled,  // a key
    Signalled,  // SIGINT (a hang-up or SIGTERM ends ravlo at once)
    LineGone,   // the device hung up
};

struct DialOutcome {
    DialEnd end = DialEnd::Failed;
    ModemReply reply = ModemReply::None;  // Failed: the answer (None: silence)
    int rate = 0;                         // Connected: the rate CONNECT gave
    int key = 0;                          // Cancelled: the key
};

struct DialTimes {
    int resetTries = 3;
    int resetMs = 1000;    // for each OK
    int answerMs = 60000;  // for the answer to the dial
};

// Resets and sets up the modem as `profile` says, sends `dial` (a whole dial
// command, dialCommand's) and waits for the answer; `shown` is the number
// as the status line names it.
DialOutcome dialHost(SerialLine& line, const ModemProfile& profile, const char* dial,
                     const char* shown, const DialTimes& times);
