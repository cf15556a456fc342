// A telnet server at the far end of a call that a WiFi modem or an emulator
// passes through unchanged: its commands kept from the user's terminal and
// answered sensibly (the server may echo and suppress go-ahead; every other
// option is declined), data bytes 255 doubled on the way out and taken back
// to one on the way in, so that the line stays 8-bit clean.
#pragma once

enum class TelnetStage : unsigned char { Data, Command, Option, Sub, SubCommand };

struct TelnetState {
    bool on = false;
    TelnetStage stage = TelnetStage::Data;
    unsigned char verb = 0;
    bool afterCr = false;  // the last data byte was a CR: a NUL after it is no data
    // The answer last given for each option, per side: a request repeated is
    // not answered again, so that two programs never loop on one option.
    unsigned char ourSide[256] = {};    // to DO / DONT
    unsigned char theirSide[256] = {};  // to WILL / WONT
};

inline constexpr int kTelnetReplyMax = 96;

// Takes the telnet commands out of `bytes` in place and returns how many
// data bytes are left; the answers owed go to `reply` (`replyCount` bytes,
// what does not fit is dropped: a server repeats what it still needs).
int telnetIn(TelnetState& state, unsigned char* bytes, int count,
             unsigned char (&reply)[kTelnetReplyMax], int& replyCount);

// `count` bytes as a telnet server takes them into `out` (room for twice
// `count`): 255 doubled, a carriage return followed by NUL. Returns the
// length.
int telnetOut(const unsigned char* bytes, int count, unsigned char* out);
