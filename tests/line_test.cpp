// The dial-up line: the arguments, the port's device, the lock, the serial
// modes, the dialer and terminal mode, the last two against the modem
// emulator at the far end of a real pseudo-terminal pair.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "line/dialer.h"
#include "line/linelock.h"
#include "line/passthrough.h"
#include "line/serialline.h"
#include "line/telnet.h"
#include "testing.h"
#include "testline.h"
#include "userterm.h"

namespace {

// Both arguments are judged as text and not by their value alone, so the form has to match
// exactly.
TEST(LineChoice, TakesPortsOneToFourAndTheTenRatesOnly) {
    struct Case {
        const char* port;
        const char* rate;
        bool valid;
    };
    // "02400", " 2400" and "01" would have an allowed value once converted, and "9600x" would if
    // the conversion stopped at the x; each is refused. 14400 is well formed but not among the
    // rates.
    const Case cases[] = {
        {"1", "2400", true},  {"4", "115200", true}, {"2", "300", true},    {"0", "2400", false},
        {"5", "2400", false}, {"1", "2401", false},  {"1", "02400", false}, {"1", " 2400", false},
        {"1", "", false},     {"", "2400", false},   {"01", "300", false},  {"1", "14400", false},
        {"1", "-300", false}, {"1", "9600x", false},
    };
    for (const Case& c : cases) {
        LineChoice choice;
        EXPECT_EQ(parseLineChoice(c.port, c.rate, choice), c.valid) << c.port << " " << c.rate;
    }
    LineChoice choice;
    // ASSERT, because the fields below mean something only after a successful parse.
    ASSERT_TRUE(parseLineChoice("3", "57600", choice));
    EXPECT_EQ(choice.port, 3);
    EXPECT_EQ(choice.rate, 57600);
}

TEST(LineChoice, PortDeviceComesFromTheEnvironmentElseTheSerialPort) {
    char device[kDeviceMax];
    // Cleared first, since the environment the tests were started from may set it.
    unsetenv("RAVLO_PORT2");
    portDevice(2, device);
    // Ports count from 1 and the ttyS devices from 0, so port 2 is ttyS1.
    EXPECT_STREQ(device, "/dev/ttyS1");
    setenv("RAVLO_PORT2", "/dev/ttyUSB0", 1);
    portDevice(2, device);
    EXPECT_STREQ(device, "/dev/ttyUSB0");
    // A variable that is set but empty counts as not set; otherwise the device name would be
    // empty.
    setenv("RAVLO_PORT2", "", 1);
    portDevice(2, device);
    EXPECT_STREQ(device, "/dev/ttyS1");
    unsetenv("RAVLO_PORT2");
    EXPECT_EQ(framingOf("7E1"), Framing::SevenEven);
    EXPECT_EQ(framingOf("8N1"), Framing::EightNone);
    EXPECT_EQ(framingOf(""), Framing::EightNone);
}

// A pseudo-terminal pair: a fresh device of our own for each test.
struct Pty {
    // These stay -1 if openpty fails, which ModemTest's SetUp checks before it uses the pair.
    int master = -1, slave = -1;
    char path[128] = {};
    // The pair keeps its own slave descriptor open, so the master does not see a hangup when a
    // test closes the line it opened through path.
    Pty() { openpty(&master, &slave, path, nullptr, nullptr); }
    ~Pty() {
        close(master);
        close(slave);
    }
};

// Returns the pid of a process that has ended. The wait matters: until the child is reaped it
// still counts as an existing process, and a lock with its pid would look alive. _exit keeps the
// child from running the test program's exit handlers.
long deadPid() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(LineLock, TakesFreeAndStaleLocksAndRefusesALiveOne) {
    Pty pty;
    char path[kLockPathMax];
    ASSERT_TRUE(lineLockPath(pty.path, path));
    // rfind with position 0 tests for a prefix. The slash in "pts/N" has become an underscore, so
    // the name stays a single file in the lock folder.
    EXPECT_EQ(std::string(path).rfind("/run/lock/LCK..pts_", 0), 0u) << path;
    char ours[16];
    // The content a taken lock must have: the pid right-aligned in ten columns and an LF, 11 bytes
    // in all.
    snprintf(ours, sizeof ours, "%10d\n", static_cast<int>(getpid()));

    struct Case {
        const char* what;
        std::string before;  // the lock file's content beforehand; "-" none
        LockTaken taken;
    };
    // Process 1 lives as long as the system does, so it stands for a live owner that is not this
    // test. Its pid is padded to ten columns, while the dead owner's is not; both forms must be
    // read.
    const Case cases[] = {
        {"no lock", "-", LockTaken::Taken},
        {"a dead owner", std::to_string(deadPid()) + "\n", LockTaken::Taken},
        {"no pid in it", "garbage\n", LockTaken::Taken},
        {"a live owner", "         1\n", LockTaken::Held},
    };
    for (const Case& c : cases) {
        // Each case starts without a lock; the one refused before it would otherwise still lie
        // there.
        unlink(path);
        if (c.before != "-") writeFile(path, c.before);
        LineLock lock;
        LockOutcome outcome = takeLineLock(pty.path, lock);
        EXPECT_EQ(outcome.taken, c.taken) << c.what;
        if (c.taken == LockTaken::Taken) {
            EXPECT_EQ(readFile(path), ours) << c.what;
            releaseLineLock(lock);
            // Releasing twice must do no harm, so callers may release without keeping track.
            releaseLineLock(lock);
            EXPECT_FALSE(fileExists(path)) << c.what;
        } else {
            EXPECT_EQ(outcome.holder, 1) << c.what;
            // A refused lock belongs to someone else and must be left byte for byte as it was.
            EXPECT_EQ(readFile(path), c.before) << c.what;
        }
    }
    // The live owner's file is left over from the last case, in a system folder that no test
    // folder's cleanup reaches.
    unlink(path);
}

// What another user can put at the lock's name never makes the open wait
// and is said for what it is; a killed run's temporary goes.
TEST(LineLock, RefusesWhatIsNoLockFileAndCleansDeadTemporaries) {
    Pty pty;
    char path[kLockPathMax];
    ASSERT_TRUE(lineLockPath(pty.path, path));
    // The name carries the pid of the run that made it, which is how a leftover can be told from
    // one in use.
    std::string dead = "/run/lock/LTMP." + std::to_string(deadPid());
    writeFile(dead, "x");
    // The plus turns each lambda into a plain function pointer, which gives both the same type so
    // that they can share one list.
    for (auto plant : {+[](const char* p) { return mkfifo(p, 0644); },
                       +[](const char* p) { return mkdir(p, 0755); }}) {
        // One of the two calls fits whatever lies there and the other fails without effect: unlink
        // does not remove a directory, and rmdir removes nothing else.
        unlink(path);
        rmdir(path);
        ASSERT_EQ(plant(path), 0);
        LineLock lock;
        // Opening a FIFO for reading with no writer waits by default, so an opener that did not
        // guard against it would hang the test here.
        EXPECT_EQ(takeLineLock(pty.path, lock).taken, LockTaken::NotAFile);
        // An empty path means no lock is held, so a later release has no file to remove.
        EXPECT_STREQ(lock.path, "");
    }
    rmdir(path);
    // The dead run's temporary goes even though both attempts to take the lock were refused.
    EXPECT_FALSE(fileExists(dead));
}

TEST(SerialLine, OpensRawAtTheRateAndLeavesNothingHeldOnFailure) {
    Pty pty;
    char lock[kLockPathMax];
    ASSERT_TRUE(lineLockPath(pty.path, lock));

    SerialLine line;
    // The pair's slave stands in for the serial port. It stores rate and modes like one, so they
    // can be read back below.
    ASSERT_EQ(openSerial(pty.path, 2400, Framing::EightNone, line).opened, LineOpened::Opened);
    termios modes;
    ASSERT_EQ(tcgetattr(line.fd, &modes), 0);
    EXPECT_EQ(cfgetospeed(&modes), B2400);
    EXPECT_TRUE(modes.c_cflag & CLOCAL) << "the carrier is ignored while dialing";
    // Without these bits bytes arrive at once and not line by line, nothing is echoed back to the
    // modem, and a Ctrl-C byte from the line raises no signal.
    EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO | ISIG));
    // With OPOST set, an LF sent could become CR LF and spoil binary data.
    EXPECT_FALSE(modes.c_oflag & OPOST);
    EXPECT_TRUE(fileExists(lock));
    // From here on a lost carrier is to be noticed, so CLOCAL has to go. It cannot be cleared
    // earlier, as there is no carrier before the connection.
    watchCarrier(line);
    ASSERT_EQ(tcgetattr(line.fd, &modes), 0);
    EXPECT_FALSE(modes.c_cflag & CLOCAL);

    // Locked by us: a second opener is refused and the lock stays ours.
    SerialLine second;
    // The lock is refused even to the process that holds it, and the holder reported is then our
    // own pid.
    OpenOutcome refused = openSerial(pty.path, 2400, Framing::EightNone, second);
    EXPECT_EQ(refused.opened, LineOpened::Locked);
    EXPECT_EQ(refused.holder, getpid());
    closeSerial(line);
    // A second close must be harmless; ModemTest relies on this, since its TearDown closes a line
    // that a test may have closed already.
    closeSerial(line);
    EXPECT_FALSE(fileExists(lock));

    EXPECT_EQ(openSerial("/dev/no-such-port", 2400, Framing::EightNone, line).opened,
              LineOpened::Missing);
    // The pid in the name keeps test runs at the same time from using the same file.
    std::string plain =
        std::filesystem::temp_directory_path() / ("plain-" + std::to_string(getpid()));
    writeFile(plain, "");
    char plainLock[kLockPathMax];
    lineLockPath(plain.c_str(), plainLock);
    // The file exists but is no terminal, so it is refused for another reason than a missing one.
    // Neither its lock nor a descriptor may remain afterwards.
    EXPECT_EQ(openSerial(plain.c_str(), 2400, Framing::EightNone, line).opened,
              LineOpened::NotSerial);
    EXPECT_FALSE(fileExists(plainLock));
    EXPECT_EQ(line.fd, -1);
    unlink(plain.c_str());
}

TEST(SerialLine, SevenEvenSendsEvenParityAndStripsItFromWhatComesIn) {
    Pty pty;
    termios raw;
    tcgetattr(pty.master, &raw);
    cfmakeraw(&raw);
    tcsetattr(pty.master, TCSANOW, &raw);
    SerialLine line;
    ASSERT_EQ(openSerial(pty.path, 9600, Framing::SevenEven, line).opened, LineOpened::Opened);
    // Even parity uses bit 7 to make the number of ones even, so the bytes at the far end differ
    // from the text written.
    ASSERT_TRUE(serialWrite(line, "AT\r"));
    unsigned char sent[3] = {};
    ASSERT_EQ(read(pty.master, sent, 3), 3);
    EXPECT_EQ(sent[0], 0x41);  // 'A': two ones, parity bit clear
    EXPECT_EQ(sent[1], 0xd4);  // 'T': three ones, parity bit set
    EXPECT_EQ(sent[2], 0x8d);  // CR: three ones
    // The first two have the wrong parity: c1 is 'A' with the bit set and 54 is 'T' with it clear;
    // only 8d is right. All three must still arrive as text, so bit 7 is dropped and not checked:
    // c1 becomes 41.
    const unsigned char incoming[] = {0xc1, 0x54, 0x8d};
    ASSERT_EQ(write(pty.master, incoming, 3), 3);
    // Gives all three bytes time to cross the pair, so that a single serialRead can return them.
    usleep(20000);
    unsigned char got[8];
    ASSERT_EQ(serialRead(line, got, sizeof got), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "AT\r");
    closeSerial(line);
}

TEST(Dialer, ReadsTheResultCodes) {
    struct Case {
        const char* line;
        ModemReply reply;
        int rate;
    };
    // Words count in either case and with blanks around them, but only whole: CONNECTED is no
    // CONNECT. The rate is the number after CONNECT, up to the first character that is no digit,
    // so "9600/ARQ" gives 9600. The dial command itself, which a modem may echo, is no reply.
    const Case cases[] = {
        {"OK", ModemReply::Ok, 0},
        {"CONNECT 2400", ModemReply::Connect, 2400},
        {"CONNECT 9600/ARQ", ModemReply::Connect, 9600},
        {"CONNECT", ModemReply::Connect, 0},
        {" BUSY ", ModemReply::Busy, 0},
        {"NO CARRIER", ModemReply::NoCarrier, 0},
        {"NO DIALTONE", ModemReply::NoDialtone, 0},
        {"NO DIAL TONE", ModemReply::NoDialtone, 0},
        {"NO ANSWER", ModemReply::NoAnswer, 0},
        {"ERROR", ModemReply::Error, 0},
        {"RING", ModemReply::Ring, 0},
        {"0", ModemReply::Ok, 0},
        {"7", ModemReply::Busy, 0},
        {"5", ModemReply::None, 0},
        {"10", ModemReply::None, 0},
        {"ATDT5551234", ModemReply::None, 0},
        {"CONNECTED", ModemReply::None, 0},
        {"Connect 1200", ModemReply::Connect, 1200},
        {"CONNECT 2400 bbs.example.net:23", ModemReply::Connect, 2400},
        {"DIALING bbs.example.net:23", ModemReply::None, 0},
        {"no carrier", ModemReply::NoCarrier, 0},
        {"", ModemReply::None, 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a call which leaves the rate unset shows up; it must be 0 wherever
        // no rate is given.
        int rate = -1;
        EXPECT_EQ(modemReply(c.line, rate), c.reply) << c.line;
        EXPECT_EQ(rate, c.rate) << c.line;
    }
}

TEST(Dialer, DialsOnlyWhatIsATelephoneNumber) {
    struct Case {
        // A view with a length, so the NUL case reaches dialString as 8 bytes. Its literal is
        // split because \0 followed by 12 would be read as one octal escape.
        std::string_view number;
        const char* dialled;  // nullptr: refused
        char refused;
    };
    // Blanks, brackets, hyphens and dots are left out; digits, comma, star and hash stay. Any
    // other character refuses the whole number, and the first such one is reported: in "555 ATZ"
    // the blank is passed over and the A is named.
    const Case cases[] = {
        {std::string_view("555\0"
                          "1234",
                          8),
         nullptr, 0},  // a NUL cuts nothing short
        {"5551234", "5551234", 0},
        {"(555) 123-4567", "5551234567", 0},
        {"9,5551234", "9,5551234", 0},
        {"*70,555.1234#", "*70,5551234#", 0},
        {"", nullptr, 0},
        {"  - ", nullptr, 0},
        {"5551234;H", nullptr, ';'},
        {"555 ATZ", nullptr, 'A'},
    };
    for (const Case& c : cases) {
        char out[kDialMax];
        // Starts as x because it must be written on success too. A 0 with a refusal means either
        // that nothing was left to dial or that the character was a NUL.
        char refused = 'x';
        bool ok = dialString(c.number, out, refused);
        EXPECT_EQ(ok, c.dialled != nullptr) << c.number;
        if (ok) {
            EXPECT_STREQ(out, c.dialled) << c.number;
        }
        EXPECT_EQ(refused, c.refused) << c.number;
    }
}

// The host echoes the id, rejects it and asks again. The second prompt must not be answered, or a
// wrong id would be sent over and over.
TEST(HostWatch, SendsTheUserIdOnceAtTheFirstLoginPrompt) {
    HostWatch watch;
    std::snprintf(watch.userId, sizeof watch.userId, "jdoe");
    std::string at;  // the text after which the id went
    std::string seen;
    for (char c : std::string("Welcome\r\nlogin: jdoe\r\nLogin incorrect\r\nhost LOGIN: ")) {
        bool zmodem = false;
        seen += c;
        // Records all text seen up to the byte that triggered the id. It goes at the colon, before
        // the blank, and a second one would add another entry.
        if (watchHostByte(watch, static_cast<unsigned char>(c), zmodem)) at += seen + "|";
    }
    EXPECT_EQ(at, "Welcome\r\nlogin:|");
}

TEST(HostWatch, SeesPromptsLoginsAndAZmodemStart) {
    // A prompt has to end in its sign and a blank: "costs 5$" lacks the blank, and "ftp> " has a
    // sign that does not count.
    EXPECT_TRUE(looksLikePrompt("jdoe@host:~$ "));
    EXPECT_TRUE(looksLikePrompt("host# "));
    EXPECT_TRUE(looksLikePrompt("% "));
    EXPECT_FALSE(looksLikePrompt("ftp> "));
    EXPECT_FALSE(looksLikePrompt("costs 5$"));
    EXPECT_FALSE(looksLikePrompt("Password: "));
    EXPECT_TRUE(looksLikeLogin("host login: "));
    EXPECT_TRUE(looksLikeLogin("Login:"));
    // "login:" counts only at the end of the text, so the greeting with the last login's date does
    // not set it off.
    EXPECT_FALSE(looksLikeLogin("Last login: Mon Dec 21"));

    HostWatch watch;
    int starts = 0;
    // The stream holds two headers that differ after the 18 hex byte, one going on with B00 and
    // one with A0. Only one start may be reported, and the extra asterisk before the first must
    // not confuse the count.
    for (char c : std::string("rz\r***\x18"
                              "B00000000000000\r\n**\x18"
                              "A0")) {
        bool zmodem = false;
        watchHostByte(watch, static_cast<unsigned char>(c), zmodem);
        starts += zmodem;
    }
    EXPECT_EQ(starts, 1);
}

TEST(Telnet, AnswersNegotiationOnceAndKeepsTheDataEightBitClean) {
    struct Case {
        std::string in;
        std::string data;
        std::string reply;
    };
    const std::string iac = "\xff";
    const Case cases[] = {
        {"login: ", "login: ", ""},
        {iac + "\xfb\x01" + iac + "\xfb\x03", "",
         iac + "\xfd\x01" + iac + "\xfd\x03"},              // WILL echo, SGA
        {iac + "\xfd\x18" + "ok", "ok", iac + "\xfc\x18"},  // DO terminal type: WONT
        {iac + "\xfd\x18", "", ""},                         // asked again: answered already
        {iac + "\xfb\x25", "", iac + "\xfe\x25"},           // WILL authentication: DONT
        {iac + "\xfe\x27", "", ""},                         // DONT: so it is
        {"a" + iac + iac + "b",
         "a\xff"
         "b",
         ""},                                                                  // data 255
        {"\xc3\xa9" + iac + "\xfa\x18\x01" + iac + "\xf0!", "\xc3\xa9!", ""},  // a subnegotiation
        {iac + "\xf1x", "x", ""},                                              // NOP
    };
    // One state serves all cases in order, which the repeated request for option 18 hex depends
    // on: it is answered with WONT the first time and not at all the second.
    TelnetState state;
    for (const Case& c : cases) {
        std::string bytes = c.in;
        unsigned char reply[kTelnetReplyMax];
        int replyCount = 0;
        // telnetIn works in place: it moves the data to the front of the buffer and returns how
        // many bytes are left, so only that many are compared.
        int kept = telnetIn(state, reinterpret_cast<unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), reply, replyCount);
        EXPECT_EQ(bytes.substr(0, kept), c.data);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), replyCount), c.reply);
    }
    // A sequence split across reads is still one.
    std::string first = iac, second = "\xfd\x20z";
    unsigned char reply[kTelnetReplyMax];
    int replyCount = 0;
    // The lone ff gives no data and has to be remembered in the state. The next read brings the
    // rest of the request and the z, which is the one byte kept.
    EXPECT_EQ(telnetIn(state, reinterpret_cast<unsigned char*>(first.data()), 1, reply, replyCount),
              0);
    EXPECT_EQ(
        telnetIn(state, reinterpret_cast<unsigned char*>(second.data()), 3, reply, replyCount), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), replyCount), iac + "\xfc\x20");

    const unsigned char out[] = {'l', 's', '\r', 0xff, 0};
    // Twice the input's 5 bytes, for the case where each has to be doubled.
    unsigned char sent[10];
    // CR gets a NUL after it and ff is doubled, while the NUL in the input goes as it is: 5 bytes
    // become 7. The length is given because the text holds NULs.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sent), telnetOut(out, 5, sent)),
              std::string("ls\r\0\xff\xff\0", 7));
}

TEST(HostWatch, TakesOnlyAnEscapeAfterASecondsSilenceAndItsOkSoon) {
    struct Case {
        const char* keys;
        long firstAt;  // ms after the last key before them
        const char* answer;
        long answerAfter;  // ms after the keys
        bool ato;
    };
    const Case cases[] = {
        {"+++", 1200, "\r\nOK\r\n", 1100, true},
        {"+++", 300, "\r\nOK\r\n", 1100, false},    // no silence before
        {"a+++", 1200, "\r\nOK\r\n", 1100, false},  // a key before, in the same burst
        {"+++b", 1200, "\r\nOK\r\n", 1100, false},  // a key after
        {"+++", 1200, "\r\nOK\r\n", 5000, false},   // an OK long after is the host's
        {"+++", 1200, "LOOK\r\n", 1100, false},
    };
    for (const Case& c : cases) {
        HostWatch watch;
        watch.resume = true;
        long t = 10000;
        // The x sets the time of the last key, 10000. In the first case +++ then comes at 11200,
        // after more than a second's silence, and the OK at 12300. In the fifth the OK comes at
        // 16200, too late to be the modem's.
        watchEscapeKeys(watch, reinterpret_cast<const unsigned char*>("x"), 1, t);
        watchEscapeKeys(watch, reinterpret_cast<const unsigned char*>(c.keys),
                        static_cast<int>(std::strlen(c.keys)), t + c.firstAt);
        EXPECT_EQ(escapeAnswered(watch, c.answer, t + c.firstAt + c.answerAfter), c.ato)
            << c.keys << " " << c.firstAt << " " << c.answerAfter;
    }
}

// ---- against the modem emulator ---------------------------------------------

// The user's terminal is a pseudo-terminal of the test's own, where nobody
// types: the one the tests were started from may be another job's, and
// setting its modes from the background stops the test (SIGTTOU).
class ModemTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_GE(user.slave, 0);
        // Kept so that TearDown can put the real standard input back after dup2 has replaced it.
        savedStdin = dup(STDIN_FILENO);
        dup2(user.slave, STDIN_FILENO);
    }
    // The user terminal is stopped while descriptor 0 is still the test's own terminal, the one it
    // was started on; only then is the saved input put back.
    void TearDown() override {
        closeSerial(line);
        stopUserTerminal();
        stopTestLine(test);
        dup2(savedStdin, STDIN_FILENO);
        close(savedStdin);
        TempDirTest::TearDown();
    }
    void start(const std::vector<std::string>& options, int rate = 115200,
               Framing framing = Framing::EightNone) {
        // The emulator has to run first, since its start fills in test.port. An ASSERT that fails
        // here leaves only this function, not the test that called it.
        ASSERT_TRUE(startTestLine(test, dir, options));
        ASSERT_EQ(openSerial(test.port.c_str(), rate, framing, line).opened, LineOpened::Opened);
        startUserTerminal();
    }
    Pty user;
    int savedStdin = -1;
    TestLine test;
    SerialLine line;
    DialTimes quick{2, 300, 1000};
};

TEST_F(ModemTest, TellsEachWayADialEnds) {
    struct Case {
        std::vector<std::string> options;
        DialEnd end;
        ModemReply reply;
    };
    // The silent and the mute modem both give no reply at all, so only the end tells a dial
    // without result from a modem that is not there.
    const Case cases[] = {
        {{"--dial", "busy"}, DialEnd::Failed, ModemReply::Busy},
        {{"--dial", "no-carrier"}, DialEnd::Failed, ModemReply::NoCarrier},
        {{"--dial", "no-dialtone"}, DialEnd::Failed, ModemReply::NoDialtone},
        {{"--dial", "no-answer"}, DialEnd::Failed, ModemReply::NoAnswer},
        {{"--dial", "error"}, DialEnd::Failed, ModemReply::Error},
        {{"--dial", "silent"}, DialEnd::Failed, ModemReply::None},
        {{"--mute"}, DialEnd::NoModem, ModemReply::None},
    };
    for (const Case& c : cases) {
        start(c.options);
        DialOutcome outcome = dialHost(line, ModemProfile{}, "ATDT5551234", "5551234", quick);
        EXPECT_EQ(outcome.end, c.end) << c.options.back();
        EXPECT_EQ(outcome.reply, c.reply) << c.options.back();
        // The next case starts a new emulator and opens the same line object again, so both are
        // shut down here.
        closeSerial(line);
        stopTestLine(test);
    }
}

// Connects and runs terminal mode until the host's shell prompt; the host
// log then holds what the host received.
TerminalEnd connectAndLogIn(SerialLine& line, HostWatch& watch, const DialTimes& times) {
    DialOutcome outcome = dialHost(line, ModemProfile{}, "ATDT5551234", "5551234", times);
    EXPECT_EQ(outcome.end, DialEnd::Connected);
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value, so
    // a failed dial is handed back as a lost line.
    if (outcome.end != DialEnd::Connected) return TerminalEnd::LineLost;
    // Only now is there a carrier to watch; while dialing its absence is normal.
    watchCarrier(line);
    std::snprintf(watch.userId, sizeof watch.userId, "jdoe");
    return runTerminal(line, watch);
}

TEST_F(ModemTest, LogsInAndReachesTheShellPromptIn8N1And7E1) {
    for (Framing framing : {Framing::EightNone, Framing::SevenEven}) {
        start({}, 19200, framing);
        HostWatch watch;
        ASSERT_EQ(connectAndLogIn(line, watch, quick), TerminalEnd::Prompt);
        EXPECT_TRUE(looksLikePrompt(std::string_view(watch.tail, watch.tailLength)));
        // Drops the old prompt, so that the tail examined next holds only what comes after the
        // command.
        forgetTail(watch);
        ASSERT_TRUE(serialWrite(line, "echo \"$((6*7))\"\r"));
        EXPECT_EQ(runTerminal(line, watch), TerminalEnd::Prompt);
        // The log must hold the id exactly once, and in 7E1 as plain text, with no parity bits
        // left in it.
        EXPECT_EQ(readFile(test.hostLog), "jdoe\recho \"$((6*7))\"\r");

        // The shell ends: the carrier goes, and the line says so.
        ASSERT_TRUE(serialWrite(line, "exit\r"));
        EXPECT_EQ(runTerminal(line, watch), TerminalEnd::LineLost);
        closeSerial(line);
        stopTestLine(test);
        // Removed so that the second framing is compared with its own bytes alone.
        unlink(test.hostLog.c_str());
    }
}

TEST_F(ModemTest, DtrDroppedHangsTheModemUp) {
    start({});
    HostWatch watch;
    ASSERT_EQ(connectAndLogIn(line, watch, quick), TerminalEnd::Prompt);
    // No exit is sent here. The modem itself hangs up, and the loss is noticed because
    // connectAndLogIn has turned the carrier watch on.
    dropDtr(line);
    EXPECT_EQ(runTerminal(line, watch), TerminalEnd::LineLost);
}

}  // namespace
