/*
 * Builds a modem profile by laying the settings of a text file over whatever the profile already
 * holds. loadProfile starts from the defaults and reads the file, parseProfile cuts it into lines,
 * and applyLine changes the caller's profile in place, one setting per line. Command values from
 * the file pass safeModemCommand before they are stored, while presets are copied as they stand.
 * The first fault ends the parse with its message in `error`, and what earlier lines set stays in
 * the profile.
 */
#include "line/modemprofile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trimmed.h"

namespace {

// The presets: what each kind of device wants beside the defaults.
constexpr ModemProfile kPresets[] = {
    // A telephone line carries no host names.
    {.name = "hayes", .hostDial = ""},
    // A WiFi modem of the kind that takes ATD"host:port" (T: the device
    // speaks telnet itself), whose DTR is often not wired.
    {.name = "zimodem",
     .quoteHost = true,
     .hostPort = 23,
     .init = "ATE1V1Q0",
     .hangUp = HangUpBy::Escape,
     .resume = true,
     .telnet = false},
    // A WiFi modem that takes ATDT host[:port], port 23 when none, and passes
    // a telnet server's negotiation through.
    {.name = "retrowifi", .init = "ATE1V1Q0", .hangUp = HangUpBy::Escape, .resume = true},
    // An emulator on a serial port: its phone book turns numbers into hosts,
    // and it dials host:port as well.
    {.name = "tcpser", .init = "ATE1V1Q0&C1&D2"},
};

// Clearing bit 0x20 folds case: 'a' (0x61) and 'A' (0x41) both give 0x41.
bool sameLetters(char a, char b) { return (a & 0xdf) == (b & 0xdf) && (a | 0x20) >= 'a'; }

// Exact lower case only; `out` keeps its value when the word is neither.
bool yesNo(std::string_view value, bool& out) {
    if (value == "yes") return out = true, true;
    if (value == "no") return out = false, true;
    return false;
}

// A command value: "none" empties it; otherwise it must fit and be safe.
template <int N>
bool commandValue(std::string_view value, char (&out)[N], bool prefixOnly, char& refused) {
    refused = '\0';
    if (value == "none") {
        out[0] = '\0';
        return true;
    }
    // Leaves room for the closing NUL, so a 16-byte field takes 15 characters. `refused` stays NUL
    // here, which makes applyLine report a bad value instead of a bad character.
    if (value.size() >= N) return false;
    if (!safeModemCommand(value, refused)) return false;
    // Dial prefixes may not hold a quote, whereas reset and init may.
    if (prefixOnly && value.find('"') != std::string_view::npos) return refused = '"', false;
    std::snprintf(out, N, "%.*s", static_cast<int>(value.size()), value.data());
    return true;
}

// Returns false every time, so that a caller can report and fail in one statement. The attribute
// has the compiler check the arguments against `format`, the third parameter.
__attribute__((format(printf, 3, 4))) bool fault(char (&error)[kProfileErrorMax], int line,
                                                 const char* format, ...) {
    int used = std::snprintf(error, sizeof error, "line %d: ", line);
    va_list args;
    va_start(args, format);
    std::vsnprintf(error + used, sizeof error - used, format, args);
    va_end(args);
    return false;
}

bool applyLine(std::string_view key, std::string_view value, ModemProfile& p, int number,
               char (&error)[kProfileErrorMax]) {
    char refused = '\0';
    bool ok = true;
    if (key == "preset") {
        // Replaces the whole profile, so settings on lines above a preset are lost.
        if (!presetProfile(value, p))
            return fault(error, number, "no preset \"%.*s\" (%s)", static_cast<int>(value.size()),
                         value.data(), presetNames());
        return true;
    }
    if (key == "dial") {
        ok = commandValue(value, p.dial, true, refused);
    } else if (key == "host-dial") {
        ok = commandValue(value, p.hostDial, true, refused);
    } else if (key == "reset") {
        ok = commandValue(value, p.reset, false, refused);
    } else if (key == "init") {
        ok = commandValue(value, p.init, false, refused);
    } else if (key == "quote-host") {
        ok = yesNo(value, p.quoteHost);
    } else if (key == "upper-case") {
        ok = yesNo(value, p.upperOnly);
    } else if (key == "resume") {
        ok = yesNo(value, p.resume);
    } else if (key == "telnet") {
        ok = yesNo(value, p.telnet);
    } else if (key == "hang-up") {
        ok = value == "dtr" || value == "escape";
        if (ok) p.hangUp = value == "dtr" ? HangUpBy::Dtr : HangUpBy::Escape;
    } else if (key == "host-port") {
        int port = 0;
        for (char c : value) {
            // Once `ok` is false the && chain stops before the arithmetic, so a long run of digits
            // cannot overflow: 65536 fails at its last digit (6553 * 10 + 6). Zero passes and
            // means no port.
            ok = ok && c >= '0' && c <= '9' && (port = port * 10 + (c - '0')) <= 65535;
        }
        ok = ok && !value.empty();
        if (ok) p.hostPort = port;
    } else {
        return fault(error, number, "no setting \"%.*s\"", static_cast<int>(key.size()),
                     key.data());
    }
    if (ok) return true;
    if (refused != '\0') {
        if (refused >= 0x20 && refused < 0x7f)
            return fault(error, number,
                         "%.*s holds \"%c\", which the modem would take as a "
                         "command of its own",
                         static_cast<int>(key.size()), key.data(), refused);
        // The mask keeps a negative char from printing as 0xffffff80 instead of 0x80.
        return fault(error, number, "%.*s holds the control character 0x%02x",
                     static_cast<int>(key.size()), key.data(), refused & 0xff);
    }
    return fault(error, number, "\"%.*s\" is no value for %.*s", static_cast<int>(value.size()),
                 value.data(), static_cast<int>(key.size()), key.data());
}

}  // namespace

bool presetProfile(std::string_view name, ModemProfile& out) {
    for (const ModemProfile& preset : kPresets) {
        if (name == preset.name) {
            out = preset;
            return true;
        }
    }
    return false;
}

// Written by hand, so a change to kPresets needs the same change here.
const char* presetNames() { return "hayes, zimodem, retrowifi, tcpser"; }

bool safeModemCommand(std::string_view command, char& refused) {
    refused = '\0';
    if (command.size() < 2 || !sameLetters(command[0], 'A') || !sameLetters(command[1], 'T')) {
        // An empty command reports a space, since applyLine takes NUL to mean that no character
        // was refused.
        refused = command.empty() ? ' ' : command[0];
        return false;
    }
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        unsigned char byte = static_cast<unsigned char>(c);
        // Skips the leading AT and ignores case: "ATDatH" is refused at its 'a', index 3.
        bool second = i > 1 && i + 1 < command.size() && sameLetters(c, 'A') &&
                      sameLetters(command[i + 1], 'T');
        // Near the end substr gives fewer than three characters, so one or two plusses pass.
        bool escape = c == '+' && command.substr(i, 3) == "+++";
        if (byte < 0x20 || byte >= 0x7f || c == ';' || second || escape) {
            refused = c;
            return false;
        }
    }
    return true;
}

// Does not reset `out`: a caller wanting the defaults underneath must set them first, as
// loadProfile does.
bool parseProfile(std::string_view text, ModemProfile& out, char (&error)[kProfileErrorMax]) {
    error[0] = '\0';
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed gives npos, and then the rest of the text is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so the number in a message matches the file.
        ++number;
        if (line.find('\0') != std::string_view::npos) return fault(error, number, "holds a NUL");
        line = trimmedLine(line);
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first '=', so a value may hold more of them. A '#' after the value is part
        // of it, as only one at the start of a line makes a comment.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fault(error, number, "no \"key = value\"");
        if (!applyLine(trimmedLine(line.substr(0, equals)), trimmedLine(line.substr(equals + 1)),
                       out, number, error))
            return false;
    }
    return true;
}

bool loadProfile(ModemProfile& out, char (&error)[kProfileErrorMax]) {
    out = ModemProfile{};
    error[0] = '\0';
    char path[4096];
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is passed over for HOME. An absolute one is final: if the file is
    // missing there, HOME is not tried.
    if (config != nullptr && config[0] == '/') {
        std::snprintf(path, sizeof path, "%s/ravlo/modem", config);
    } else if (home != nullptr && home[0] != '\0') {
        std::snprintf(path, sizeof path, "%s/.config/ravlo/modem", home);
    } else {
        return true;
    }
    // O_NONBLOCK keeps the open from hanging when the name belongs to a FIFO with no writer.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        std::snprintf(error, sizeof error, "%.120s: %s", path, std::strerror(errno));
        return false;
    }
    // Static, so all calls share this buffer and two threads must not load at once.
    static char text[8192];
    int length = 0;
    for (ssize_t got; length < static_cast<int>(sizeof text) &&
                      (got = read(fd, text + length, sizeof text - length)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::snprintf(error, sizeof error, "%.120s: %s", path, std::strerror(errno));
            close(fd);
            return false;
        }
        length += static_cast<int>(got);
    }
    close(fd);
    char fault[kProfileErrorMax];
    // A full buffer cannot tell whether more follows, so 8191 bytes is the longest file accepted.
    if (length == static_cast<int>(sizeof text)) {
        std::snprintf(error, sizeof error, "%.120s: too long for a modem profile", path);
        return false;
    }
    if (!parseProfile(std::string_view(text, length), out, fault)) {
        // The cut lengths make both parts fit: 100 + 2 + 90 characters and the NUL stay under the
        // 200 of kProfileErrorMax.
        std::snprintf(error, sizeof error, "%.100s, %.90s", path, fault);
        return false;
    }
    return true;
}
