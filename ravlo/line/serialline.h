// The serial line to the modem: which device a port number means, opening it
// as a dial-out program must (not as our controlling terminal, locked, raw, at
// the chosen rate and framing, hardware flow control), the bytes in and out,
// the carrier, and hanging up.
#pragma once

#include <string_view>

#include "line/linelock.h"
#include "line/telnet.h"

// The rates a line may be opened at, as the user types them.
inline constexpr int kLineRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr int kPortFirst = 1, kPortLast = 4;
inline constexpr int kDeviceMax = 256;

enum class Framing {
    EightNone,  // 8N1: eight data bits, no parity, one stop bit
    SevenEven,  // 7E1: seven data bits, even parity, one stop bit
};

struct LineChoice {
    int port = 0;  // 1-4
    int rate = 0;  // one of kLineRates
};

// True when `port` is 1-4 and `rate` one of kLineRates, both plain decimal
// digits ("02400" and "2400 " are refused).
bool parseLineChoice(std::string_view port, std::string_view rate, LineChoice& out);

// The device of port N: the environment's RAVLO_PORT<N> when set and not
// empty, else /dev/ttyS<N-1>.
void portDevice(int port, char (&out)[kDeviceMax]);

// "7E1" (the line settings as setup writes them) gives SevenEven; anything
// else EightNone, the framing of every modem's factory settings.
Framing framingOf(std::string_view settings);

struct SerialLine {
    int fd = -1;
    int rate = 0;
    Framing framing = Framing::EightNone;
    bool carrierKnown = false;  // the driver reports the modem-control lines
    bool gone = false;          // the device hung up or went away
    LineLock lock;
    char device[kDeviceMax] = {};
    unsigned char held[256] = {};  // read but given back (serialUnread)
    int heldCount = 0;
    TelnetState telnet;  // on: a telnet server's commands handled in read and write
};

enum class LineOpened {
    Opened,
    Missing,      // no such device
    Locked,       // another program's lock file (its pid in `holder`)
    InUse,        // the device is held open exclusively by another program
    NotSerial,    // the device is no terminal line
    LockRefused,  // the lock directory refused the lock file (errno in `error`)
    LockNotFile,  // something else than a file has the lock file's name
    OwnTerminal,  // the device is the user's own terminal, not a modem's line
    Failed,       // anything else (errno in `error`)
};

struct OpenOutcome {
    LineOpened opened;
    long holder;  // Locked: the lock's owner
    int error;    // LockRefused, Failed, Missing: errno
};

// Refuses the user's own terminal (it would be left raw at the line's
// rate). Takes the lock, opens `device` without making it the controlling terminal,
// exclusive (TIOCEXCL), raw, at `rate` with `framing`, RTS/CTS flow control,
// the carrier ignored until watchCarrier. On any failure nothing is left
// held: no lock file, no descriptor.
OpenOutcome openSerial(const char* device, int rate, Framing framing, SerialLine& line);

// From now on the carrier counts: the driver hangs the line up when it drops.
void watchCarrier(SerialLine& line);

// False once the line has hung up or, where the driver reports it, the
// carrier (DCD) is down.
bool carrierPresent(SerialLine& line);

// Up to `capacity` bytes that have arrived, with the parity bit taken off in
// 7E1; 0 when none are waiting; -1 when the line has hung up.
int serialRead(SerialLine& line, unsigned char* out, int capacity);

// Gives bytes back to the line: the next serialRead returns them first. A
// reader that stops at a line of its own (the dialer at CONNECT) hands the
// rest on this way. Keeps what fits in SerialLine::held.
void serialUnread(SerialLine& line, const unsigned char* bytes, int count);

// Sends all `count` bytes (in 7E1 each with its even parity bit, which a
// seven-bit port ignores and an eight-bit link carries); false when the line
// hung up or stayed blocked (flow control) for `timeoutMs`.
bool serialWrite(SerialLine& line, const unsigned char* bytes, int count, int timeoutMs = 5000);
bool serialWrite(SerialLine& line, std::string_view text);

// From now on the far end is taken for a telnet server (see telnet.h),
// what was given back with serialUnread included.
void startTelnet(SerialLine& line);

// Drops DTR for half a second (the rate set to 0, as POSIX hangs a line up),
// which a modem set to follow DTR takes as "hang up now"; then the line is
// back at its rate.
void dropDtr(SerialLine& line);

// Closes the device and removes the lock; safe to call twice.
void closeSerial(SerialLine& line);

// The line's descriptor, for the loops that poll it with the keyboard.
inline int serialFd(const SerialLine& line) { return line.fd; }
