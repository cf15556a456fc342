/*
 * Turns a serial device into a raw byte stream, with its state in the caller's SerialLine.
 * openSerial has to succeed first; it takes the lock before the device, and closeSerial gives both
 * back. Reading hands out held bytes first, then takes from the device, strips the parity bit and
 * last removes telnet commands; writing goes the other way, telnet doubling before parity. A
 * hang-up noticed on the way sets `gone`, which stays set until the next openSerial: held bytes
 * can still be read then, but nothing more is sent.
 */
#include "line/serialline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct RateSpeed {
    int rate;
    speed_t speed;
};
constexpr RateSpeed kSpeeds[] = {
    {300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

speed_t speedOf(int rate) {
    for (const RateSpeed& entry : kSpeeds) {
        if (entry.rate == rate) return entry.speed;
    }
    return B9600;
}

bool allDigits(std::string_view text) {
    // Six digits are enough for 115200 and keep digitsValue at 999999 or less, so its int cannot
    // overflow. Refusing empty text also lets parseLineChoice look at the first character.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int digitsValue(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

unsigned char withEvenParity(unsigned char byte) {
    byte &= 0x7f;
    // The builtin gives 1 for an odd number of set bits: 'A' (0x41, two bits) stays 0x41, 'C'
    // (0x43, three bits) becomes 0xc3.
    return __builtin_parity(byte) ? byte | 0x80 : byte;
}

void pauseMs(int ms) {
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void setLineModes(int fd, int rate, Framing framing) {
    termios modes{};
    tcgetattr(fd, &modes);
    cfmakeraw(&modes);
    modes.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // CLOCAL keeps a missing carrier from counting as a hang-up before a call is up; HUPCL lowers
    // DTR at the last close.
    modes.c_cflag |= CREAD | CLOCAL | HUPCL | CRTSCTS;
    modes.c_cflag |= framing == Framing::SevenEven ? CS7 | PARENB : CS8;
    modes.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // With VMIN at 1 a non-blocking read with nothing waiting fails with EAGAIN instead of
    // returning 0, which serialRead takes for a hang-up.
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    cfsetispeed(&modes, speedOf(rate));
    cfsetospeed(&modes, speedOf(rate));
    tcsetattr(fd, TCSANOW, &modes);
}

}  // namespace

bool parseLineChoice(std::string_view port, std::string_view rate, LineChoice& out) {
    if (!allDigits(port) || !allDigits(rate) || port[0] == '0' || rate[0] == '0') return false;
    int portNumber = digitsValue(port), rateNumber = digitsValue(rate);
    if (portNumber < kPortFirst || portNumber > kPortLast) return false;
    for (int known : kLineRates) {
        if (known == rateNumber) {
            out = {portNumber, rateNumber};
            return true;
        }
    }
    return false;
}

void portDevice(int port, char (&out)[kDeviceMax]) {
    char variable[] = "RAVLO_PORT0";
    // The index is that of the final '0', just before the NUL, so only one digit fits. Port 2
    // gives RAVLO_PORT2, or /dev/ttyS1 without it.
    variable[sizeof variable - 2] = static_cast<char>('0' + port);
    const char* named = std::getenv(variable);
    if (named && *named) {
        std::snprintf(out, sizeof out, "%s", named);
    } else {
        std::snprintf(out, sizeof out, "/dev/ttyS%d", port - 1);
    }
}

Framing framingOf(std::string_view settings) {
    return settings == "7E1" ? Framing::SevenEven : Framing::EightNone;
}

OpenOutcome openSerial(const char* device, int rate, Framing framing, SerialLine& line) {
    // Overwrites the old descriptor and lock without releasing them, so a line in use must go
    // through closeSerial first.
    line = SerialLine{};
    struct stat info;
    if (stat(device, &info) != 0) return {LineOpened::Missing, 0, errno};
    struct stat own;
    // /dev/tty has a device number of its own, so it is caught by name; another path to the same
    // terminal is caught by comparing device numbers with standard input.
    bool ownTerminal = std::strcmp(device, "/dev/tty") == 0 ||
                       (S_ISCHR(info.st_mode) && isatty(STDIN_FILENO) &&
                        fstat(STDIN_FILENO, &own) == 0 && own.st_rdev == info.st_rdev);
    if (ownTerminal) return {LineOpened::OwnTerminal, 0, 0};
    LockOutcome locked = takeLineLock(device, line.lock);
    if (locked.taken == LockTaken::Held) return {LineOpened::Locked, locked.holder, 0};
    if (locked.taken == LockTaken::NotAFile) return {LineOpened::LockNotFile, 0, 0};
    if (locked.taken == LockTaken::Failed) return {LineOpened::LockRefused, 0, locked.error};

    // O_NONBLOCK keeps the open from waiting for a carrier and stays on, so that serialRead can
    // return 0 at once.
    int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        releaseLineLock(line.lock);
        if (error == EBUSY) return {LineOpened::InUse, 0, error};
        if (error == ENOENT || error == ENXIO || error == ENODEV) {
            return {LineOpened::Missing, 0, error};
        }
        return {LineOpened::Failed, 0, error};
    }
    termios probe;
    if (tcgetattr(fd, &probe) != 0) {
        close(fd);
        releaseLineLock(line.lock);
        return {LineOpened::NotSerial, 0, ENOTTY};
    }
    ioctl(fd, TIOCEXCL);
    setLineModes(fd, rate, framing);
    int lines = 0;
    // A pseudo-terminal, for one, has no modem lines: the request fails, and carrierPresent then
    // goes by hang-up alone.
    line.carrierKnown = ioctl(fd, TIOCMGET, &lines) == 0;
    line.fd = fd;
    line.rate = rate;
    line.framing = framing;
    std::snprintf(line.device, sizeof line.device, "%s", device);
    return {LineOpened::Opened, 0, 0};
}

void watchCarrier(SerialLine& line) {
    termios modes;
    if (line.fd < 0 || tcgetattr(line.fd, &modes) != 0) return;
    modes.c_cflag &= ~CLOCAL;
    tcsetattr(line.fd, TCSANOW, &modes);
}

bool carrierPresent(SerialLine& line) {
    if (line.fd < 0 || line.gone) return false;
    // No events are asked for: poll reports a hang-up or an error regardless, and waiting data
    // stays unread.
    pollfd watch{line.fd, 0, 0};
    if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        line.gone = true;
        return false;
    }
    int lines = 0;
    if (line.carrierKnown && ioctl(line.fd, TIOCMGET, &lines) == 0) return (lines & TIOCM_CAR) != 0;
    return true;
}

// The telnet commands taken out of `count` bytes and answered.
static int telnetData(SerialLine& line, unsigned char* bytes, int count) {
    unsigned char reply[kTelnetReplyMax];
    int replyCount = 0;
    int kept = telnetIn(line.telnet, bytes, count, reply, replyCount);
    if (replyCount > 0) {
        line.telnet.on = false;  // the answers themselves go out as they are
        serialWrite(line, reply, replyCount);
        line.telnet.on = true;
    }
    return kept;
}

int serialRead(SerialLine& line, unsigned char* out, int capacity) {
    if (line.heldCount > 0) {
        int n = line.heldCount < capacity ? line.heldCount : capacity;
        std::memcpy(out, line.held, n);
        // What did not fit moves to the front for the next call. Held bytes are not put through
        // parity or telnet handling again.
        std::memmove(line.held, line.held + n, line.heldCount - n);
        line.heldCount -= n;
        return n;
    }
    if (line.fd < 0 || line.gone) return -1;
    ssize_t got = read(line.fd, out, capacity);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    if (got <= 0) {
        line.gone = true;
        return -1;
    }
    if (line.framing == Framing::SevenEven) {
        for (ssize_t i = 0; i < got; ++i) out[i] &= 0x7f;
    }
    // A read of nothing but telnet commands comes back as 0, the same as no data.
    if (line.telnet.on) return telnetData(line, out, static_cast<int>(got));
    return static_cast<int>(got);
}

void startTelnet(SerialLine& line) {
    line.telnet.on = true;
    line.heldCount = telnetData(line, line.held, line.heldCount);
}

void serialUnread(SerialLine& line, const unsigned char* bytes, int count) {
    int room = static_cast<int>(sizeof line.held) - line.heldCount;
    // When room is short the tail of the new bytes is dropped; those kept go ahead of what was
    // already held.
    if (count > room) count = room;
    std::memmove(line.held + count, line.held, line.heldCount);
    std::memcpy(line.held, bytes, count);
    line.heldCount += count;
}

bool serialWrite(SerialLine& line, const unsigned char* bytes, int count, int timeoutMs) {
    unsigned char framed[256];
    while (count > 0 && !line.gone && line.fd >= 0) {
        // telnetOut may double each byte, so 128 in makes at most the 256 that `framed` holds.
        int chunk = count < 128 ? count : 128;
        int length = chunk;
        if (line.telnet.on) {
            length = telnetOut(bytes, chunk, framed);
        } else {
            std::memcpy(framed, bytes, chunk);
        }
        if (line.framing == Framing::SevenEven) {
            for (int i = 0; i < length; ++i) framed[i] = withEvenParity(framed[i]);
        }
        int sent = 0;
        while (sent < length) {
            ssize_t put = write(line.fd, framed + sent, length - sent);
            if (put > 0) {
                sent += static_cast<int>(put);
                continue;
            }
            if (put < 0 && errno == EINTR) continue;
            if (put < 0 && errno != EAGAIN) {
                line.gone = true;
                return false;
            }
            // The port's queue is full. The timeout runs anew for each wait, so a slow line that
            // keeps moving may take far longer in all. Running out of time fails the call without
            // setting `gone`, and part of the bytes may already be sent.
            pollfd watch{line.fd, POLLOUT, 0};
            if (poll(&watch, 1, timeoutMs) <= 0 || (watch.revents & (POLLHUP | POLLERR))) {
                if (watch.revents & (POLLHUP | POLLERR)) line.gone = true;
                return false;
            }
        }
        bytes += chunk;
        count -= chunk;
    }
    return count == 0;
}

bool serialWrite(SerialLine& line, std::string_view text) {
    return serialWrite(line, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()));
}

void dropDtr(SerialLine& line) {
    termios modes, dropped;
    if (line.fd < 0 || line.gone || tcgetattr(line.fd, &modes) != 0) return;
    dropped = modes;
    cfsetispeed(&dropped, B0);
    cfsetospeed(&dropped, B0);
    tcsetattr(line.fd, TCSADRAIN, &dropped);
    pauseMs(500);
    tcsetattr(line.fd, TCSANOW, &modes);
}

void closeSerial(SerialLine& line) {
    if (line.fd >= 0) {
        // Discarding queued output keeps close from waiting on a line that flow control is holding
        // back.
        tcflush(line.fd, TCIOFLUSH);
        close(line.fd);
        line.fd = -1;
    }
    releaseLineLock(line.lock);
}
