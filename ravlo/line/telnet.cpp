/*
 * Filters telnet commands out of incoming bytes and escapes outgoing ones. telnetIn runs a state
 * machine one byte at a time and keeps its place in TelnetState, so a command split between two
 * reads is still recognised; answer decides on each option and remembers the reply. telnetOut
 * needs no state.
 */
#include "line/telnet.h"

namespace {

constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                        kSe = 240;
constexpr unsigned char kEcho = 1, kSuppressGoAhead = 3;

void answer(TelnetState& state, unsigned char verb, unsigned char option,
            unsigned char (&reply)[kTelnetReplyMax], int& replyCount) {
    unsigned char answer;
    unsigned char* last;
    if (verb == kWill || verb == kWont) {
        // WILL 1 (255 251 1) is answered 255 253 1; the same offer again gets nothing, and a later
        // WONT 1 gets 255 254 1.
        bool wanted = verb == kWill && (option == kEcho || option == kSuppressGoAhead);
        answer = wanted ? kDo : kDont;
        last = &state.theirSide[option];
    } else {
        // We offer nothing (terminal type and the rest stay at the default);
        // the server learns it once.
        answer = kWont;
        last = &state.ourSide[option];
        if (verb == kDont && *last == 0) *last = kWont;  // already so: no answer owed
    }
    if (*last == answer) return;
    *last = answer;
    if (replyCount + 3 > kTelnetReplyMax) return;
    reply[replyCount++] = kIac;
    reply[replyCount++] = answer;
    reply[replyCount++] = option;
}

}  // namespace

int telnetIn(TelnetState& state, unsigned char* bytes, int count,
             unsigned char (&reply)[kTelnetReplyMax], int& replyCount) {
    replyCount = 0;
    int kept = 0;
    // `kept` never passes `i`, so writing back into `bytes` overwrites only bytes already looked
    // at.
    for (int i = 0; i < count; ++i) {
        unsigned char byte = bytes[i];
        switch (state.stage) {
            case TelnetStage::Data:
                if (byte == kIac) {
                    state.stage = TelnetStage::Command;
                } else if (!(byte == 0 && state.afterCr)) {
                    bytes[kept++] = byte;
                }
                state.afterCr = byte == '\r';
                break;
            case TelnetStage::Command:
                state.stage = TelnetStage::Data;
                // 255 255 is one data byte of 255. This test comes first, since 255 would also
                // pass the `>= kWill` test below.
                if (byte == kIac) {
                    bytes[kept++] = byte;
                    state.afterCr = false;
                } else if (byte >= kWill) {
                    state.verb = byte;
                    state.stage = TelnetStage::Option;
                } else if (byte == kSb) {
                    state.stage = TelnetStage::Sub;
                }  // NOP, GA, and the other one-byte commands: nothing to show
                break;
            case TelnetStage::Option:
                answer(state, state.verb, byte, reply, replyCount);
                state.stage = TelnetStage::Data;
                break;
            case TelnetStage::Sub:  // a subnegotiation for an option we declined
                if (byte == kIac) state.stage = TelnetStage::SubCommand;
                break;
            case TelnetStage::SubCommand:
                // Only 255 240 ends the subnegotiation; a doubled 255 inside it is its data and is
                // skipped.
                state.stage = byte == kSe ? TelnetStage::Data : TelnetStage::Sub;
                break;
        }
    }
    return kept;
}

int telnetOut(const unsigned char* bytes, int count, unsigned char* out) {
    int length = 0;
    for (int i = 0; i < count; ++i) {
        out[length++] = bytes[i];
        // No byte matches both tests, so the output is at most twice the input: 65 255 13 becomes
        // 65 255 255 13 0.
        if (bytes[i] == kIac) out[length++] = kIac;
        if (bytes[i] == '\r') out[length++] = '\0';
    }
    return length;
}
