/*
 * Takes a Hayes modem through one call over the serial line and turns what it answers into a
 * single DialOutcome. dialHost sends the profile's reset and init commands, each up to a set
 * number of tries, then the dial command; after each of these waitForReply gathers bytes into
 * lines and has modemReply look them up in kCodes. The same wait watches the user's keys and
 * signals, so a cancel or a hang-up shows at whichever step is running. dialString works apart
 * from the call: it strips and checks a telephone number before a command is built from it.
 */
#include "line/dialer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "clock.h"
#include "line/dialnumber.h"
#include "trimmed.h"
#include "userterm.h"

namespace {

// `text` must be in upper case: sameWords raises only the modem's side, so an entry in lower case
// would never match.
struct Code {
    const char* text;
    ModemReply reply;
};
// In words, then as digits: a modem whose stored profile has numeric
// results answers ATZ so, before ATE1V1... asks for words.
constexpr Code kCodes[] = {
    {"OK", ModemReply::Ok},
    {"CONNECT", ModemReply::Connect},
    {"RING", ModemReply::Ring},
    {"BUSY", ModemReply::Busy},
    {"NO CARRIER", ModemReply::NoCarrier},
    {"NO DIALTONE", ModemReply::NoDialtone},
    {"NO DIAL TONE", ModemReply::NoDialtone},
    {"NO ANSWER", ModemReply::NoAnswer},
    {"ERROR", ModemReply::Error},
    {"0", ModemReply::Ok},
    {"1", ModemReply::Connect},
    {"2", ModemReply::Ring},
    {"3", ModemReply::NoCarrier},
    {"4", ModemReply::Error},
    {"6", ModemReply::NoDialtone},
    {"7", ModemReply::Busy},
    {"8", ModemReply::NoAnswer},
};

// How one wait ended. Failed means only that the time ran out; a BUSY comes back as Connected with
// reply Busy, and dialHost turns it into a failed call. `reply` and `rate` count only with
// Connected, `key` only with Cancelled.
struct Wait {
    DialEnd end;  // Connected stands for "a result code came"
    ModemReply reply;
    int rate;
    int key;
};

// Reads the modem's lines until a result code, a key, a signal, a hang-up or
// `ms` without a result.
Wait waitForReply(SerialLine& line, int ms) {
    char text[128];
    int length = 0;
    // One deadline for the whole wait: echoes and noise do not push it back, so a chattering line
    // cannot hold the caller past `ms`.
    long deadline = monotonicMs() + ms;
    for (;;) {
        long left = deadline - monotonicMs();
        if (left <= 0) return {DialEnd::Failed, ModemReply::None, 0, 0};
        pollfd watch[3] = {
            {serialFd(line), POLLIN, 0}, {userKeyFd(), POLLIN, 0}, {userSignalFd(), POLLIN, 0}};
        // Held bytes were already taken from the descriptor, so poll would not report them; with
        // any held it must not sleep. Otherwise it sleeps 200 ms at most before looking at
        // everything again.
        poll(watch, 3, line.heldCount > 0 ? 0 : static_cast<int>(left < 200 ? left : 200));
        if (watch[2].revents != 0 && interruptTaken()) {
            return {DialEnd::Signalled, ModemReply::None, 0, 0};
        }
        if (watch[1].revents & (POLLIN | POLLHUP)) {
            int key = readUserKey();
            if (key >= 0) return {DialEnd::Cancelled, ModemReply::None, 0, key};
        }
        unsigned char in[128];
        // Read on every round, whatever poll said of the descriptor: held bytes have to be fetched
        // too, and a hang-up shows here as a negative count.
        int got = serialRead(line, in, sizeof in);
        if (got < 0) return {DialEnd::LineGone, ModemReply::None, 0, 0};
        for (int i = 0; i < got; ++i) {
            if (in[i] != '\r' && in[i] != '\n') {
                // What goes beyond 128 characters is dropped, but the line still runs to its CR or
                // LF, so its tail is not mistaken for a line of its own.
                if (length < static_cast<int>(sizeof text))
                    text[length++] = static_cast<char>(in[i]);
                continue;
            }
            int rate = 0;
            // CR and LF each end a line, so CR LF yields an empty second one, which matches no
            // code and is passed over.
            ModemReply reply = modemReply(std::string_view(text, length), rate);
            length = 0;
            if (reply != ModemReply::None) {
                // With "CONNECT 2400\r\nlogin:" the code is known at the CR, and "\nlogin:" goes
                // back for the next reader.
                serialUnread(line, in + i + 1, got - i - 1);  // the host's first bytes
                return {DialEnd::Connected, reply, rate, 0};
            }
        }
    }
}

// Sends `command` and a CR; false when the line hung up.
bool sendCommand(SerialLine& line, const char* command) {
    return serialWrite(line, command) && serialWrite(line, "\r");
}

// Upper case against any case: some devices answer "Connect 9600".
bool sameWords(std::string_view line, std::string_view words) {
    if (line.size() != words.size()) return false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Only ASCII letters are raised, 32 being the distance from 'a' to 'A'; the locale has no
        // say.
        char c = line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 32) : line[i];
        if (c != words[i]) return false;
    }
    return true;
}

}  // namespace

ModemReply modemReply(std::string_view line, int& connectRate) {
    line = trimmed(line, " \t");
    connectRate = 0;
    for (const Code& code : kCodes) {
        std::string_view name = code.text;
        if (sameWords(line, name)) return code.reply;
        // CONNECT 2400, CONNECT 14400/ARQ, CONNECT 9600 bbs.example.net:23
        if (code.reply == ModemReply::Connect && line.size() > name.size() &&
            sameWords(line.substr(0, name.size()), name) && line[name.size()] == ' ') {
            int rate = 0;
            for (char c : line.substr(name.size() + 1)) {
                // Stops at the first character that is no digit: "14400/ARQ" gives 14400. The
                // bound is tested before multiplying, so `rate` stays below about 100 million and
                // cannot overflow an int.
                if (c < '0' || c > '9' || rate > 10000000) break;
                rate = rate * 10 + (c - '0');
            }
            connectRate = rate;
            return ModemReply::Connect;
        }
    }
    return ModemReply::None;
}

const char* replyMeaning(ModemReply reply) {
    switch (reply) {
        case ModemReply::Busy:
            return "BUSY: the host's line is busy";
        case ModemReply::NoCarrier:
            return "NO CARRIER: no modem answered at the other end";
        case ModemReply::NoDialtone:
            return "NO DIALTONE: the modem hears no dial tone (is the telephone line plugged in?)";
        case ModemReply::NoAnswer:
            return "NO ANSWER: nobody picked up";
        case ModemReply::Error:
            return "ERROR: the modem refused the dial command";
        case ModemReply::None:
            return "no answer from the modem";
        default:
            return "the modem gave an unexpected answer";
    }
}

bool dialString(std::string_view number, char (&out)[kDialMax], char& refused) {
    // "(555) 123-4567" becomes "5551234567". On false, `refused` tells the causes apart: a
    // character when one was refused, NUL when the number was empty or too long. After a refused
    // character or an overlong number `out` has no terminator written here, so it is not to be
    // used as a string.
    int length = 0;
    refused = '\0';
    for (char c : number) {
        if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '\t') continue;
        // strchr finds a NUL too: the terminator.
        bool dialable =
            (c >= '0' && c <= '9') || (c != '\0' && std::strchr(",WwPpTt@!*#", c) != nullptr);
        if (!dialable) refused = c;
        // One place is kept for the NUL, so 63 characters fit and a 64th fails rather than dialing
        // a shortened number.
        if (!dialable || length + 1 >= kDialMax) return false;
        out[length++] = c;
    }
    out[length] = '\0';
    return length > 0;
}

DialOutcome dialHost(SerialLine& line, const ModemProfile& profile, const char* dial,
                     const char* shown, const DialTimes& times) {
    // A reset, then the settings this program relies on (the profile's; for
    // a Hayes modem echo and words for the result codes, BUSY and NO
    // DIALTONE reported, DCD that follows the carrier, and DTR dropped
    // meaning "hang up").
    char reset[sizeof profile.reset], init[sizeof profile.init];
    // Copies, because modemCase rewrites in place and the profile is const.
    std::snprintf(reset, sizeof reset, "%s", profile.reset);
    std::snprintf(init, sizeof init, "%s", profile.init);
    modemCase(reset, profile.upperOnly);
    modemCase(init, profile.upperOnly);
    const char* const steps[] = {reset, init};
    for (const char* command : steps) {
        // A profile may leave either command empty; nothing is sent then and no OK is awaited.
        if (command[0] == '\0') continue;
        Wait wait{DialEnd::Failed, ModemReply::None, 0, 0};
        for (int attempt = 1; attempt <= times.resetTries; ++attempt) {
            sayStatus("%s (try %d of %d)...", command, attempt, times.resetTries);
            if (!sendCommand(line, command)) return {DialEnd::LineGone};
            wait = waitForReply(line, times.resetMs);
            // Silence and answers other than OK lead to another try; a key, a signal or a lost
            // line ends the tries at once.
            if (wait.end != DialEnd::Connected && wait.end != DialEnd::Failed) break;
            if (wait.reply == ModemReply::Ok) break;
        }
        if (wait.end == DialEnd::Cancelled)
            return {DialEnd::Cancelled, ModemReply::None, 0, wait.key};
        if (wait.end == DialEnd::Signalled || wait.end == DialEnd::LineGone) return {wait.end};
        // The tries are used up: `reply` is the last answer, or None when the last try met
        // silence.
        if (wait.reply != ModemReply::Ok) return {DialEnd::NoModem, wait.reply};
        sayStatus("OK");
    }

    sayStatus("Dialing %s... (any key cancels)", shown);
    if (!sendCommand(line, dial)) return {DialEnd::LineGone};
    for (;;) {
        // Each pass allows the full answerMs again, so every RING prolongs the wait.
        Wait wait = waitForReply(line, times.answerMs);
        if (wait.end == DialEnd::Cancelled || wait.end == DialEnd::Failed) {
            // Any character aborts a dial in progress; the modem then says so.
            serialWrite(line, "\r");
            // The answer to the abort is read and discarded, for up to two seconds, so that it is
            // not left on the line for whoever reads next.
            waitForReply(line, 2000);
            if (wait.end == DialEnd::Cancelled)
                return {DialEnd::Cancelled, ModemReply::None, 0, wait.key};
            return {DialEnd::Failed, ModemReply::None};
        }
        if (wait.end != DialEnd::Connected) return {wait.end};
        // Neither one settles the call. An OK can still come in late from an earlier try of the
        // reset.
        if (wait.reply == ModemReply::Ring || wait.reply == ModemReply::Ok) continue;
        if (wait.reply == ModemReply::Connect) {
            sayStatus("CONNECT %d", wait.rate);
            return {DialEnd::Connected, ModemReply::Connect, wait.rate};
        }
        return {DialEnd::Failed, wait.reply};
    }
}
