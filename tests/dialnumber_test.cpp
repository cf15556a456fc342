// The number as a telephone number or a host, the modem profiles (presets
// and the user's file) and the dial command each makes; nothing that could
// end the dial command reaches the modem.
#include "line/dialnumber.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "line/modemprofile.h"
#include "testing.h"

namespace {

// Turns a number and a modem profile into one string, either the dial command or the reason there
// is none, so that the tests can compare whole outcomes. readNumber() comes first and
// dialCommand() sees only a number it accepted, which gives two separate places where a number can
// be turned down. The tests take the presets, then the numbers readNumber() refuses, then profiles
// parsed from text and loaded from the user's file. Where a profile was accepted, dialling through
// it shows that its settings take effect.
std::string dialled(const ModemProfile& profile, const char* number) {
    DialNumber parsed;
    NumberReading reading = readNumber(number, parsed);
    if (reading.fault != NumberFault::None) return "fault";
    char out[kDialCommandMax];
    char refused = 0;
    DialRefusal refusal = dialCommand(profile, parsed, out, refused);
    if (refusal == DialRefusal::NoHosts) return "no hosts";
    if (refusal == DialRefusal::Unsafe) return std::string("unsafe ") + refused;
    return out;
}

// An unknown name fails the test without stopping it, so the caller still gets a profile back.
ModemProfile preset(const char* name) {
    ModemProfile p;
    EXPECT_TRUE(presetProfile(name, p)) << name;
    return p;
}

TEST(DialNumber, EachPresetDialsNumbersAndHostsInItsOwnForm) {
    struct Case {
        const char* preset;  // "" : no profile chosen
        const char* number;
        const char* command;
    };
    // The same host shows the differences: with no profile it follows ATDT as typed, hayes has no
    // way to dial hosts, and zimodem wants quotes and a port, adding 23 where none is given. The
    // dash in 555-1234 is dropped from a telephone number, while dots and colons of a host stay.
    const Case cases[] = {
        {"", "555-1234", "ATDT5551234"},
        {"", "bbs.example.net:2323", "ATDTbbs.example.net:2323"},
        {"", "bbs.example.net", "ATDTbbs.example.net"},
        {"", "10.0.0.7", "ATDT10.0.0.7"},
        {"", "[::1]:6400", "ATDT[::1]:6400"},
        {"hayes", "555-1234", "ATDT5551234"},
        {"hayes", "bbs.example.net", "no hosts"},
        {"zimodem", "bbs.example.net", "ATDT\"bbs.example.net:23\""},
        {"zimodem", "bbs.example.net:6400", "ATDT\"bbs.example.net:6400\""},
        {"retrowifi", "bbs.example.net", "ATDTbbs.example.net"},
        {"tcpser", "5551212", "ATDT5551212"},
        {"tcpser", "127.0.0.1:6400", "ATDT127.0.0.1:6400"},
    };
    for (const Case& c : cases) {
        ModemProfile p = c.preset[0] ? preset(c.preset) : ModemProfile{};
        EXPECT_EQ(dialled(p, c.number), c.command) << c.preset << " " << c.number;
    }
    // Upper case is applied to the host as well as the command, and on top of whatever the preset
    // sets.
    ModemProfile upper = preset("retrowifi");
    upper.upperOnly = true;
    EXPECT_EQ(dialled(upper, "bbs.Example.net:23"), "ATDTBBS.EXAMPLE.NET:23");
}

// Each character that could end the dial or start another command, in the
// number: refused before anything is sent.
TEST(DialNumber, RefusesWhatCouldEndTheDialCommand) {
    // The number is a std::string so that one with a NUL inside keeps its full length; a plain C
    // string would end there and look harmless.
    struct Case {
        std::string number;
        NumberFault fault;
        char refused;
    };
    // The NUL case is written as two literals because "\01234" would be read as the octal escape
    // \012 followed by "34"; its length is 3 + 1 + 4 = 8. Ports run from 1 to 65535, so 0, 65536
    // and an empty port are BadPort, but a letter after the digits is a refused character. An IPv6
    // address needs both its brackets: without them the colon is refused, and with only the first
    // the bracket itself.
    const Case cases[] = {
        {"5551234;H", NumberFault::Refused, ';'},
        {"bbs.example.net;ATH", NumberFault::Refused, ';'},
        {"5551234\rATH", NumberFault::Refused, '\r'},
        {"bbs.example.net\nATZ", NumberFault::Refused, '\n'},
        {std::string("555\0"
                     "1234",
                     8),
         NumberFault::Refused, '\0'},
        {"bbs\x1b.net", NumberFault::Refused, '\x1b'},
        {"bbs.example.net+++", NumberFault::Refused, '+'},
        {"+++ATH", NumberFault::Refused, '+'},
        {"\"bbs.example.net\"", NumberFault::Refused, '"'},
        {"bbs example net", NumberFault::Refused, ' '},
        {"bbs.example.net:23x", NumberFault::Refused, 'x'},
        {"bbs.example.net:", NumberFault::BadPort, 0},
        {"bbs.example.net:0", NumberFault::BadPort, 0},
        {"bbs.example.net:65536", NumberFault::BadPort, 0},
        {"::1:23", NumberFault::Refused, ':'},
        {"[::1", NumberFault::Refused, '['},
        {"[::g]:23", NumberFault::Refused, 'g'},
        {"", NumberFault::Empty, 0},
    };
    for (const Case& c : cases) {
        DialNumber out;
        NumberReading reading = readNumber(c.number, out);
        EXPECT_EQ(reading.fault, c.fault) << c.number;
        // The refused character is 0 when the fault is not about a single character, as with a bad
        // port or an empty number.
        EXPECT_EQ(reading.refused, c.refused) << c.number;
    }
}

TEST(ModemProfile, TheUsersFileAmendsAPresetAndRefusesUnsafeCommands) {
    ModemProfile p;
    char error[kProfileErrorMax];
    // An assertion, since the checks below mean nothing if the text was not taken. The settings
    // after the preset line replace single values of it, and the name stays the preset's.
    ASSERT_TRUE(
        parseProfile("# my WiFi modem\npreset = retrowifi\ninit = ATE1V1Q0S37=9&Q6\n"
                     "upper-case = yes\nhost-port = 6400\nhang-up = dtr\n",
                     p, error))
        << error;
    EXPECT_STREQ(p.name, "retrowifi");
    EXPECT_STREQ(p.init, "ATE1V1Q0S37=9&Q6");
    EXPECT_TRUE(p.upperOnly);
    EXPECT_EQ(p.hangUp, HangUpBy::Dtr);
    // Three settings meet here: the preset's dial form, upper-case, and host-port, which supplies
    // the 6400 that the number lacks.
    EXPECT_EQ(dialled(p, "bbs.example.net"), "ATDTBBS.EXAMPLE.NET:6400");

    struct Case {
        std::string text;
        const char* error;
    };
    // A command must begin with AT and may not hold a second one: in "ATE1 ATH" the A after the
    // blank is named, in "E1V1" the E at the start. Lines are counted from 1, with the preset line
    // included. The NUL case needs its length of 12 spelled out, or the text would end at "AT".
    const Case cases[] = {
        {"init = ATZ;ATH\n", "line 1: init holds \";\""},
        {"preset = hayes\ninit = ATE1 ATH\n", "line 2: init holds \"A\""},
        {"init = ATE1+++\n", "line 1: init holds \"+\""},
        {"dial = ATDT\r5\n", "line 1: dial holds the control character 0x0d"},
        {"host-dial = ATD\"\n", "line 1: host-dial holds \"\"\""},
        {"init = E1V1\n", "line 1: init holds \"E\""},
        {std::string("init = AT\0Z\n", 12), "line 1: holds a NUL"},
        {"preset = hayes2\n", "line 1: no preset \"hayes2\""},
        {"speed = 300\n", "line 1: no setting \"speed\""},
        {"upper-case = sometimes\n", "line 1: \"sometimes\" is no value for upper-case"},
        {"host-port = 70000\n", "line 1: \"70000\" is no value for host-port"},
        {"ATZ\n", "line 1: no \"key = value\""},
    };
    for (const Case& c : cases) {
        ModemProfile q;
        EXPECT_FALSE(parseProfile(c.text, q, error)) << c.text;
        // Only the beginning is compared, so a message may go on after the part given here.
        EXPECT_EQ(std::string(error).substr(0, std::strlen(c.error)), c.error) << c.text;
    }
}

class ProfileFileTest : public TempDirTest {};

TEST_F(ProfileFileTest, IsReadFromTheConfigurationDirectory) {
    // The environment belongs to the whole process, so it is unset at the end of the test. The
    // checks between are EXPECTs, which do not return early and skip that.
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ModemProfile p;
    char error[kProfileErrorMax];
    // A missing file is no error: the load succeeds and leaves a profile without a name.
    EXPECT_TRUE(loadProfile(p, error));  // none: the defaults
    EXPECT_STREQ(p.name, "");
    EXPECT_EQ(dialled(p, "bbs.example.net:23"), "ATDTbbs.example.net:23");
    std::filesystem::create_directory(dir + "/ravlo");
    writeFile(dir + "/ravlo/modem", "preset = zimodem\n");
    EXPECT_TRUE(loadProfile(p, error)) << error;
    EXPECT_STREQ(p.name, "zimodem");
    writeFile(dir + "/ravlo/modem", "preset = zimodem\ninit = AT;\n");
    EXPECT_FALSE(loadProfile(p, error));
    // The message leads with the file's path, which varies with the temporary directory, so its
    // end is searched for instead of comparing the whole.
    EXPECT_NE(std::string(error).find("ravlo/modem, line 2: init holds \";\""), std::string::npos)
        << error;
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
