// The modem's habits: how it is reset and set up, how it dials a telephone
// number and a host name, whether it takes lower-case commands, how it hangs
// up. A few presets cover the common devices; the user's own profile is the
// file $XDG_CONFIG_HOME/ravlo/modem (else ~/.config/ravlo/modem), lines of
// "key = value" ('#' starts a comment):
//
//   preset = hayes | zimodem | retrowifi | tcpser   (first: the rest amends it)
//   dial = ATDT            before a telephone number
//   host-dial = ATDT       before a host name; "none": telephone numbers only
//   quote-host = yes|no    the host in double quotes (ATDT"host:port")
//   host-port = 23         added to a host name given without a port; 0: none
//   reset = ATZ            init = ATE1V1Q0X4&C1&D2    (either may be "none")
//   upper-case = yes|no    the device takes upper-case commands only
//   hang-up = dtr|escape   DTR dropped, or "+++" and ATH0 in words
//   resume = yes|no        ATO takes the call back after the modem's escape
//   telnet = yes|no        answer a telnet server's negotiation on a host call
//
// Without the file every modem is taken for a Hayes modem that also dials
// host names as "ATDT host:port".
#pragma once

#include <string_view>

enum class HangUpBy {
    Dtr,     // DTR dropped; words after the escape only when the modem stays on
    Escape,  // "+++" and ATH0 at once (a device that does not follow DTR)
};

struct ModemProfile {
    char name[24] = "";  // the preset it started from; empty: none chosen
    char dial[16] = "ATDT";
    char hostDial[16] = "ATDT";  // empty: host names are not dialed
    bool quoteHost = false;
    int hostPort = 0;
    char reset[16] = "ATZ";
    char init[64] = "ATE1V1Q0X4&C1&D2";
    bool upperOnly = false;
    HangUpBy hangUp = HangUpBy::Dtr;
    bool resume = false;
    bool telnet = true;
};

// The preset called `name` into `out`; false for no such preset.
bool presetProfile(std::string_view name, ModemProfile& out);

// The presets' names, for messages: "hayes, zimodem, retrowifi, tcpser".
const char* presetNames();

inline constexpr int kProfileErrorMax = 200;

// The profile the text of a profile file gives, over the defaults; false with
// the first fault in `error` (its line number and what is wrong), a command
// that could end or follow the dial command among them.
bool parseProfile(std::string_view text, ModemProfile& out, char (&error)[kProfileErrorMax]);

// The user's profile file (see above) into `out`: the defaults when there is
// none. False when it exists but cannot be read or holds a fault: `error`
// names the file and the fault.
bool loadProfile(ModemProfile& out, char (&error)[kProfileErrorMax]);

// True when `command` may be sent to a modem as one command: "AT" first, then
// printable characters only, no ";" (which goes back to command mode after a
// dial), no second "AT" and no "+++". Otherwise false with the first
// offending character in `refused`.
bool safeModemCommand(std::string_view command, char& refused);
