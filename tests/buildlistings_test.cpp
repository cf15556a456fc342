// The listing builder, run as the program it is on small lists; its files
// are compared byte for byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing.h"

namespace {

// Fixture that runs the built tool through the shell, with an empty out/ ready to take the
// listings.
class BuildListingsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A fatal failure here skips the test body, so a tool that was not built is reported by
        // its path and not as a row of odd exit statuses.
        ASSERT_TRUE(std::filesystem::exists(builtProgram("buildlistings")))
            << builtProgram("buildlistings");
        std::filesystem::create_directory("out");
    }

    // Runs the tool with `args` in the test's directory; returns its exit
    // status, with what it printed (standard output, then error) in `printed`.
    int run(const std::string& args) {
        // The program's path is quoted against blanks in it, but args is left to the shell to
        // split into words. The two capture files lie beside out/, not in it, so checks on what
        // out/ holds do not see them.
        std::string command =
            "'" + builtProgram("buildlistings") + "' " + args + " >stdout 2>stderr";
        int status = std::system(command.c_str());
        printed = readFile("stdout") + readFile("stderr");
        // -1 equals no exit status, so a shell that could not be started or was killed fails any
        // comparison with an expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Replaced by each run; a test that compares two runs must copy it in between.
    std::string printed;
};

// Sections with no groups, as every listing has them.
std::string emptySections(std::initializer_list<std::string_view> names) {
    std::string out;
    // For "sci" this adds the two lines "beginsci" and "end.".
    for (std::string_view name : names) out += crlf({"begin" + std::string(name), "end."});
    return out;
}

// Feeds one list with mixed separators and compares all four files whole. Tabs and blanks between
// name and description shrink to one blank, blanks at the end go, a tab inside a description
// becomes a blank, and a name without description stands alone on its line. The empty line in the
// list counts as nothing.
TEST_F(BuildListingsTest, WritesEverySectionWithComponentsInRuns) {
    writeFile("list",
              "comp.a.x\tX groups\n"
              "comp.a-b\t\tDashed\n"
              "comp.b  Blank separated   \n"
              "comp.a\tA\r\n"  // a CR LF line end is taken too
              "comp.ab\t\t\tAB\n"
              "misc.bare\n"
              "news.tabs\tOne\ttab inside\n"
              "alt.test\tTest\n"
              "\n"
              "rec.music\t\tMusic\n");
    ASSERT_EQ(run("list out"), 0) << printed;

    // '.' sorts before '-': a byte order would split the run of comp.a.
    std::string gen1 = crlf({"begincomp", "comp.a A", "comp.a.x X groups", "comp.a-b Dashed",
                             "comp.ab AB", "comp.b Blank separated", "end.", "beginmisc",
                             "misc.bare", "end.", "beginnews", "news.tabs One tab inside", "end."});
    // A section without groups still gets its begin and end lines, so the sections of a file do
    // not depend on what the list holds.
    std::string part1 =
        crlf({"beginalt", "alt.test Test", "end."}) + emptySections({"bionet", "bit", "biz"});
    std::string part2 = emptySections({"clari", "gnu", "info", "k12", "relcom", "hep", "ieee"});
    std::string gen2 =
        crlf({"beginrec", "rec.music Music", "end."}) + emptySections({"sci", "soc", "talk"});
    EXPECT_EQ(readFile("out/GEN1"), gen1);
    EXPECT_EQ(readFile("out/PART1"), part1);
    EXPECT_EQ(readFile("out/PART2"), part2);
    EXPECT_EQ(readFile("out/GEN2"), gen2);
    // The whole report is compared, so any extra warning fails the test too. GEN1's 7 groups are
    // five of comp, one of misc and one of news; the byte counts come from the expected texts and
    // follow them when those change.
    EXPECT_EQ(printed, "PART1: 4 sections, 1 groups, " + std::to_string(part1.size()) +
                           " bytes\n"
                           "PART2: 7 sections, 0 groups, " +
                           std::to_string(part2.size()) +
                           " bytes\n"
                           "GEN1: 3 sections, 7 groups, " +
                           std::to_string(gen1.size()) +
                           " bytes\n"
                           "GEN2: 4 sections, 1 groups, " +
                           std::to_string(gen2.size()) +
                           " bytes\n"
                           "not listed: 0 groups of 0 other hierarchies, 0 excluded, "
                           "0 unusable names, 0 too long to hand off, 0 repeated names\n");
}

// Gives each description a group of its own, comp.t1 to comp.t7, so that one run covers them all
// and the list is already in output order. A tenth case would need other names: in plain character
// order comp.t10 comes before comp.t2.
TEST_F(BuildListingsTest, DescriptionsBecomeCodePage437OrPlainText) {
    struct Case {
        std::string description;  // UTF-8
        // The literals are split where a letter after a hex escape would be read as one more digit
        // of it: "\xF8" followed directly by "C" would be a single, too large escape.
        std::string line;         // after "comp.tN "
    } cases[] = {
        {"caf\u00e9 \u00abni\u00f1o\u00bb \u00bd \u00b0C \u00c6",
         "caf\x82 \xAEni\xA4o\xAF \xAB \xF8"
         "C \x92"},
        {"\u0141\u00f3d\u017a \u2013 \u201cq\u201d \u2018s\u2019\u2026",
         "L\xA2"
         "dz - \"q\" 's'..."},
        {"\u00a9 Acme\u00ae \u20ac5 \u2122", "(c) Acme(R) EUR5 (TM)"},
        {"Cyrillic \u0414\u0430, CJK \u4e2d, smiley \u263a", "Cyrillic ??, CJK ?, smiley ?"},
        {"e\u0301t\u00e9\u00a0ok\u200b!", "et\x82 ok!"},          // combining, no-break, zero-width
        {"bad \xff\xc3 bytes \xe0\x80\xaf", "bad ?? bytes ???"},  // invalid and overlong UTF-8
        {"ctl\x01\x7f"
         "end",
         "ctl  end"},
    };
    std::string list, expected = "begincomp\r\n";
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "comp.t" + std::to_string(++n);
        list += name + "\t" + c.description + "\n";
        // The list has a tab after the name, the listing a blank.
        expected += name + " " + c.line + "\r\n";
    }
    writeFile("list", list);
    ASSERT_EQ(run("list out"), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"), expected + "end.\r\n" + emptySections({"misc", "news"}));
}

// The limit counts characters of the finished line, after conversion. 191 letters fill it and
// "bcd" falls off; 190 letters and a blank also reach 200, but the blank is then dropped, leaving
// 199. The accented letter is two bytes in the list but one in the listing, so it still fits as
// the 200th. The ellipsis becomes three dots, of which 9 + 189 + 2 = 200 leaves room for two.
TEST_F(BuildListingsTest, CutsLinesToTwoHundredCharacters) {
    // "comp.cut " takes 9 characters, so a description has 191 before the cut.
    struct Case {
        std::string description;
        std::string line;
    } cases[] = {
        {std::string(191, 'a') + "bcd", "comp.cut " + std::string(191, 'a')},
        {std::string(190, 'a') + " bcd", "comp.cut " + std::string(190, 'a')},  // no trailing blank
        {std::string(190, 'a') + "\u00e9zz", "comp.cut " + std::string(190, 'a') + "\x82"},
        {std::string(189, 'a') + "\u2026", "comp.cut " + std::string(189, 'a') + ".."},
    };
    // One run per case, because the cases share a name and a list's second line for the same name
    // would be left out.
    for (const Case& c : cases) {
        writeFile("list", "comp.cut\t" + c.description + "\n");
        ASSERT_EQ(run("list out"), 0) << printed;
        EXPECT_EQ(readFile("out/GEN1"),
                  crlf({"begincomp", c.line, "end."}) + emptySections({"misc", "news"}));
    }
}

// Gives each reason for leaving a group out its own lines and checks the count of each. The
// reasons do not overlap: de.test and fr.test match the pattern *.test, yet count under other
// hierarchies and not as excluded.
TEST_F(BuildListingsTest, ReportsWhatItLeavesOut) {
    // The comment, the empty line and the blanks around a pattern are ignored. A star stands for
    // any run of characters, dots included, or for none: comp.a*b takes both comp.ab and comp.a.b.
    // The pattern must cover the whole name, so comp.abc stays.
    writeFile("exclude", "# crude names\n\nalt.sex*\n  *.test  \ncomp.a*b\n");
    writeFile("list",
              "alt.sex\tx\n"
              "alt.sexy.pictures\tx\n"
              "alt.sports\tSports\n"
              "alt.config.test\tx\n"
              "comp.ab\tx\n"
              "comp.a.b\tx\n"
              "comp.abc\tKept\n"
              "comp.abc\tA repeated name\n"
              "de.test\tOther hierarchy\n"
              "fr.misc\tOther hierarchy\n"
              "fr.test\tOther hierarchy\n"
              "comp\tJust the hierarchy\n"
              "comp..x\tEmpty part\n"
              "comp.x/y\tSlash\n"
              "comp.caf\xc3\xa9\t8-bit name\n"
              "comp." +
                  std::string(51, 'n') +
                  "\tFits the command\n"
                  "comp." +
                  std::string(52, 'n') + "\tToo long for the command\n");
    ASSERT_EQ(run("--exclude exclude list out"), 0) << printed;
    // Of the two lines for comp.abc the first one wins. The longest name that passes has 5 + 51 =
    // 56 characters; with 57 it is too long to hand off.
    EXPECT_EQ(readFile("out/GEN1"),
              crlf({"begincomp", "comp.abc Kept",
                    "comp." + std::string(51, 'n') + " Fits the command", "end."}) +
                  emptySections({"misc", "news"}));
    EXPECT_EQ(readFile("out/PART1"), crlf({"beginalt", "alt.sports Sports", "end."}) +
                                         emptySections({"bionet", "bit", "biz"}));
    // Other hierarchies: de.test, fr.misc and fr.test, from de and fr. Excluded: alt.sex,
    // alt.sexy.pictures, alt.config.test, comp.ab and comp.a.b. Unusable: the bare hierarchy, the
    // empty part, the slash and the 8-bit name.
    EXPECT_NE(printed.find("not listed: 3 groups of 2 other hierarchies, 5 excluded, "
                           "4 unusable names, 1 too long to hand off, 1 repeated names\n"),
              std::string::npos)
        << printed;
}

// A word pattern is tried on the parts of the name and on the words of the description, whatever
// their case. It must match from the start of a word: "crudely" and "crude-oil" fall to crude*,
// "scrude" does not. comp.rude goes for its description, not for its name.
TEST_F(BuildListingsTest, LeavesOutGroupsWithAnExcludedWordInNameOrDescription) {
    writeFile("words", "# crude\ncrude*\n");
    writeFile("list",
              "comp.crude.jokes\tJokes\n"
              "comp.jokes\tVery CRUDE ones\n"
              "comp.oil\tRefining crude-oil\n"
              "comp.lewd\tNot crudely put\n"
              "comp.rude\tRude, not crude\n"
              "comp.scrude\tA word of its own\n");
    ASSERT_EQ(run("--exclude-words words list out"), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"), crlf({"begincomp", "comp.scrude A word of its own", "end."}) +
                                        emptySections({"misc", "news"}));
    // The comma and blank before the 5 keep a count such as 15 from passing.
    EXPECT_NE(printed.find(", 5 excluded,"), std::string::npos) << printed;
}

// Runs the tool on bad command lines (status 2) and on input or output it cannot use (status 1).
// One out/ serves all cases, since each must leave it empty for the next.
TEST_F(BuildListingsTest, RefusesBadUsageAndInputWritingNothing) {
    writeFile("list", "comp.x\tX\n");
    // A hierarchy name alone and an empty line: the file can be read but names no newsgroup.
    writeFile("empty", "control\n\n");
    writeFile("notadir", "");
    struct Case {
        const char* args;
        int status;  // 2: a usage error, in one line
    } cases[] = {
        {"", 2},
        {"list", 2},
        {"list out extra", 2},
        {"--verbose list out", 2},
        {"--exclude", 2},
        {"--help=yes", 2},
        {"--exclude a --exclude=b list out", 2},
        {"--server 127.0.0.1 list out", 2},
        {"--server 127.0.0.1:0 out", 2},
        {"--server [::1 out", 2},
        {"--server ::1 out", 2},  // a bare IPv6 address: which colon is the port's?
        {"--server news.example.org: out", 2},
        {"--server :119 out", 2},
        {"--server news.example.org:65536 out", 2},
        {"--exclude missing list out", 1},
        {"missing out", 1},
        {"list missingdir", 1},
        {"list notadir", 1},
        {"empty out", 1},  // no newsgroup at all: keep the old listings
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args;
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the tool's name.
        EXPECT_EQ(printed.rfind("buildlistings: ", 0), 0u) << c.args << ": " << printed;
        if (c.status == 2) {
            // The first line end must also be the last character, which means exactly one line. An
            // empty text would pass here, npos being equal to size() - 1, but it has already
            // failed the check above.
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << c.args << ": " << printed;
        }
        EXPECT_TRUE(std::filesystem::is_empty("out")) << c.args;
    }
}

// Covers the option forms the other tests leave out: a value joined with "=", "--" before a file
// name that starts with a dash, and letters run together after one dash.
TEST_F(BuildListingsTest, TakesOptionsAsEveryToolDoes) {
    writeFile("-list", "comp.x\tX\n");
    writeFile("exclude", "comp.y\n");
    EXPECT_EQ(run("--exclude=exclude -- -list out"), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"),
              crlf({"begincomp", "comp.x X", "end."}) + emptySections({"misc", "news"}));
    // Letters after a single dash are separate options, and the first unknown one ends the run:
    // the message names -z and says nothing of q.
    EXPECT_EQ(run("--exclude=exclude -zq -- -list out"), 2);
    EXPECT_EQ(printed, "buildlistings: unknown option -z (see buildlistings --help)\n");
    EXPECT_EQ(run("--help"), 0);
    // Only the beginning is compared, so the rest of the help text may change freely.
    EXPECT_EQ(printed.rfind(
                  "usage: buildlistings [--exclude FILE] [--exclude-words FILE] INPUT OUTDIR\n", 0),
              0u)
        << printed;
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(printed.rfind("buildlistings (navmenu) ", 0), 0u) << printed;
}

// A news server on 127.0.0.1 that plays a script: its greeting, then for each
// step the command it expects and its answer; a command other than the
// expected one, or one past the script, ends the connection. It keeps the
// commands it received.
class ScriptedServer {
public:
    // One exchange of the script; the command is written without its line end.
    struct Step {
        std::string command;
        std::string answer;  // sent as it is, line ends included
        // Hangs up after the answer, to play a server that breaks off in the middle of a list.
        bool closeAfter = false;
    };

    // Binds to port 0, so the system picks a free port and tests need not agree on one. The socket
    // is listening before the constructor returns, so a client may connect at once: the connection
    // waits in the queue until the thread accepts it.
    ScriptedServer(std::string greeting, std::vector<Step> steps) {
        // Close-on-exec keeps the tool, started from this same process, from inheriting the
        // listening socket.
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listening socket";
        }
        // getsockname has replaced the 0 in address with the port the system chose.
        port = ntohs(address.sin_port);
        // Greeting and steps are captured by copy, because the constructor's parameters are gone
        // while the thread still reads them.
        thread = std::thread([this, greeting, steps] { serve(greeting, steps); });
    }
    // The thread must end before the listener is closed and the members it uses are destroyed. If
    // no client ever came, this waits out the ten seconds of the first poll.
    ~ScriptedServer() {
        if (thread.joinable()) thread.join();
        close(listener);
    }

    // The commands it received, once it has ended.
    const std::vector<std::string>& commands() {
        // After the join the thread no longer writes to received, so it can be read without a
        // lock. Call this after the client has run: before, it would wait for one and then return
        // an empty list.
        if (thread.joinable()) thread.join();
        return received;
    }

    int port = 0;

private:
    // Runs on the server's thread and takes a single connection. Each wait is limited to ten
    // seconds, so a client that hangs or never comes cannot hold up the test for good.
    void serve(const std::string& greeting, const std::vector<Step>& steps) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return;  // the client never came
        int fd = accept(listener, nullptr, nullptr);
        // MSG_NOSIGNAL turns a send to a client that has gone into an error; otherwise SIGPIPE
        // would end the whole test program.
        send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        // Keeps bytes between steps, because a command may arrive in pieces or together with the
        // start of the next.
        std::string buffer, line;
        for (const Step& step : steps) {
            size_t end;
            while ((end = buffer.find("\r\n")) == std::string::npos) {
                char chunk[4096];
                pollfd q{fd, POLLIN, 0};
                // Ten seconds of silence count as a closed connection: both give 0 and leave the
                // loop without a whole line.
                ssize_t n = poll(&q, 1, 10000) == 1 ? recv(fd, chunk, sizeof chunk, 0) : 0;
                if (n <= 0) break;
                buffer.append(chunk, static_cast<size_t>(n));
            }
            if (end == std::string::npos) break;
            line = buffer.substr(0, end);
            // Drops the command and its CR LF: "QUIT\r\n" has its line end at 4, so 6 bytes go.
            buffer.erase(0, end + 2);
            // Recorded before the comparison, so a command the script did not expect shows up in
            // the test's failure.
            received.push_back(line);
            if (line != step.command) break;
            send(fd, step.answer.data(), step.answer.size(), MSG_NOSIGNAL);
            if (step.closeAfter) break;
        }
        close(fd);
    }

    int listener = -1;
    // Belongs to the thread until it has been joined.
    std::vector<std::string> received;
    std::thread thread;
};

// The body of a LIST answer, with the lone dot that ends it in the news protocol. The comp groups
// are out of order, one description is not plain ASCII and de is a hierarchy that is not listed,
// so sorting, conversion and leaving out all take part.
const std::string kList =
    "comp.b\t\tB groups\r\ncomp.a\tA \xc3\xa9\r\nrec.x\tX\r\nde.y\tOther\r\n.\r\n";
// Lacks the begin line every listing starts with, so a file that was written anew cannot be
// mistaken for it.
const std::string kOld = "old\r\n";

// Adds old listings in out/ and a home directory of the test's own, so tests can tell whether a
// fetch replaced the files.
class NewsServerTest : public BuildListingsTest {
protected:
    void SetUp() override {
        BuildListingsTest::SetUp();
        // The tool inherits this and looks for ~/.netrc in the test's directory, not in the home
        // of whoever runs the tests.
        setenv("HOME", dir.c_str(), 1);
        for (const char* listing : {"PART1", "PART2", "GEN1", "GEN2"})
            writeFile("out/" + std::string(listing), kOld);
    }
    int fetch(const ScriptedServer& server) {
        return run("--server 127.0.0.1:" + std::to_string(server.port) + " out");
    }
    void expectListingsKept() {
        for (const char* listing : {"PART1", "PART2", "GEN1", "GEN2"}) {
            EXPECT_EQ(readFile("out/" + std::string(listing)), kOld) << listing;
        }
        auto entries = std::filesystem::directory_iterator("out");
        // Exactly the four listings: a fifth entry would be something the tool left behind.
        EXPECT_EQ(std::distance(begin(entries), end(entries)), 4)
            << "a temporary file left in out/";
    }
};

// Fetches a list from the server, then gives the same list as a file, and expects the same report
// and the same four files from both.
TEST_F(NewsServerTest, ListsWhatAFileOfTheSameListGives) {
    {
        ScriptedServer server("200 news ready\r\n",
                              {{"MODE READER", "201 reader\r\n"},
                               {"LIST NEWSGROUPS", "215 descriptions\r\n" + kList},
                               {"QUIT", "205 bye\r\n"}});
        ASSERT_EQ(fetch(server), 0) << printed;
        EXPECT_EQ(server.commands(),
                  (std::vector<std::string>{"MODE READER", "LIST NEWSGROUPS", "QUIT"}));
    }
    std::filesystem::create_directory("fromfile");
    // Without its last 3 characters, the dot and its CR LF, which belong to the protocol and not
    // to the list.
    writeFile("list", kList.substr(0, kList.size() - 3));
    // The next run overwrites printed.
    std::string fromServer = printed;
    ASSERT_EQ(run("list fromfile"), 0) << printed;
    EXPECT_EQ(fromServer, printed);
    for (const char* listing : {"PART1", "PART2", "GEN1", "GEN2"}) {
        EXPECT_EQ(readFile("out/" + std::string(listing)),
                  readFile("fromfile/" + std::string(listing)))
            << listing;
    }
    // Checks the content itself too, since two runs that are wrong in the same way would still be
    // equal.
    EXPECT_EQ(readFile("out/GEN1"),
              crlf({"begincomp", "comp.a A \x82", "comp.b B groups", "end."}) +
                  emptySections({"misc", "news"}));
}

// A 503 to LIST NEWSGROUPS is no failure: the tool asks for LIST ACTIVE and takes the first word
// of each line as the name, dropping the numbers and the flag. The groups are then listed without
// descriptions, and the report quotes the server's reason.
TEST_F(NewsServerTest, FallsBackToTheNamesOfTheActiveList) {
    ScriptedServer server(
        "201 news ready\r\n",
        {{"MODE READER", "200 reader\r\n"},
         {"LIST NEWSGROUPS", "503 No list of newsgroup descriptions\r\n"},
         {"LIST ACTIVE", "215 active\r\ncomp.b 0000000012 0000000001 y\r\ncomp.a 3 1 m\r\n.\r\n"},
         {"QUIT", "205 bye\r\n"}});
    ASSERT_EQ(fetch(server), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"),
              crlf({"begincomp", "comp.a", "comp.b", "end."}) + emptySections({"misc", "news"}));
    EXPECT_NE(printed.find("gives no descriptions (503 No list of newsgroup descriptions)"),
              std::string::npos)
        << printed;
}

// The 480 to MODE READER asks for a login; after it the tool must send MODE READER again before it
// asks for the list.
TEST_F(NewsServerTest, LogsInFromNetrcWhenAsked) {
    // The matching entry stands between one for another machine and the default, and is spread
    // over three lines, so taking simply the first or the last entry would send the wrong name.
    writeFile(".netrc",
              "machine other.example login x password y\n"
              "machine 127.0.0.1\n  login joe\n  password pa55word\n"
              "default login anonymous password guest\n");
    // For the owner only: the tool refuses a password in a file that others may read.
    chmod(".netrc", 0600);
    ScriptedServer server("200 news ready\r\n",
                          {{"MODE READER", "480 login first\r\n"},
                           {"AUTHINFO USER joe", "381 password\r\n"},
                           {"AUTHINFO PASS pa55word", "281 welcome\r\n"},
                           {"MODE READER", "200 reader\r\n"},
                           {"LIST NEWSGROUPS", "215 descriptions\r\n" + kList},
                           {"QUIT", "205 bye\r\n"}});
    ASSERT_EQ(fetch(server), 0) << printed;
    // Six commands mean that the dialogue reached its last step, with MODE READER counted twice.
    EXPECT_EQ(server.commands().size(), 6u);
    EXPECT_EQ(printed.find("pa55word"), std::string::npos) << printed;
}

// A server that fails in any way: one clear line, status 1, the old listings
// whole and no temporary file left.
TEST_F(NewsServerTest, AFailingServerChangesNothing) {
    const std::string list = "215 descriptions\r\n" + kList;
    const std::string netrc = "machine 127.0.0.1 login joe password pa55word\n";
    struct Case {
        const char* name;
        // Sent as it is; an empty one with no steps makes a server that hangs up without a word.
        std::string greeting;
        std::vector<ScriptedServer::Step> steps;
        std::string netrc;  // empty: none
        // Used only where there is a netrc text.
        mode_t netrcMode;
        // Must occur somewhere in the printed line. The escape byte in the garbage greeting has to
        // come out as "?", so that it does not act on the user's terminal.
        std::string message;
    } cases[] = {
        {"refuses",
         "502 You have no permission to talk\r\n",
         {},
         "",
         0,
         "refused the connection: 502 You have no permission to talk"},
        {"closes mid-list",
         "200 ready\r\n",
         {{"MODE READER", "200 reader\r\n"},
          {"LIST NEWSGROUPS", "215 descriptions\r\ncomp.a\tA\r\n", true}},
         "",
         0,
         "closed the connection in the middle of the answer to LIST NEWSGROUPS"},
        {"answers garbage",
         "HTTP/1.1 400 Bad Request\x1b[2J\r\n",
         {},
         "",
         0,
         "greeted with \"HTTP/1.1 400 Bad Request?[2J\": not a news server"},
        {"closes at once", "", {}, "", 0, "closed the connection before its greeting"},
        {"too busy for a reader",
         "200 ready\r\n",
         {{"MODE READER", "400 load at 33.37, try later\r\n"}},
         "",
         0,
         "refused to serve a reader: 400 load at 33.37, try later"},
        {"refuses the list",
         "200 ready\r\n",
         {{"MODE READER", "200 reader\r\n"}, {"LIST NEWSGROUPS", "502 not for you\r\n"}},
         "",
         0,
         "refused LIST NEWSGROUPS: 502 not for you"},
        {"asks for a login, none",
         "200 ready\r\n",
         {{"MODE READER", "480 login first\r\n"}},
         "",
         0,
         "asks for a login, and ~/.netrc has none for 127.0.0.1"},
        {"refuses the login",
         "200 ready\r\n",
         {{"MODE READER", "480 login first\r\n"},
          {"AUTHINFO USER joe", "381 password\r\n"},
          {"AUTHINFO PASS pa55word", "481 wrong\r\n"}},
         netrc,
         0600,
         "refused the login of joe from ~/.netrc: 481 wrong"},
        {"netrc others may read",
         "200 ready\r\n",
         {{"MODE READER", "480 login first\r\n"}},
         netrc,
         0644,
         "holds a password and others may read it"},
    };
    for (const Case& c : cases) {
        // The file of the case before would otherwise supply a login where this one expects none;
        // removing a file that is not there is no error.
        std::filesystem::remove(".netrc");
        if (!c.netrc.empty()) {
            writeFile(".netrc", c.netrc);
            // Sets the mode outright, so the umask of whoever runs the tests has no say in it.
            chmod(".netrc", c.netrcMode);
        }
        std::vector<std::string> received;
        {
            ScriptedServer server(c.greeting, c.steps);
            EXPECT_EQ(fetch(server), 1) << c.name;
            // A copy, because commands() returns a reference into the server, which ends with this
            // block.
            received = server.commands();
        }
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.name << ": " << printed;
        // The line names the server with its port, so the user can see which one failed.
        EXPECT_EQ(printed.rfind("buildlistings: 127.0.0.1:", 0), 0u) << c.name << ": " << printed;
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << c.name << ": " << printed;
        EXPECT_EQ(printed.find("pa55word"), std::string::npos) << c.name << ": " << printed;
        // Nothing beyond the script: no login sent from a ~/.netrc others may read.
        std::vector<std::string> expected;
        // In each case the script holds just the commands the tool should send before it gives up.
        for (const ScriptedServer::Step& step : c.steps) expected.push_back(step.command);
        EXPECT_EQ(received, expected) << c.name;
        // Checked after every case, which also shows that the next one starts from the old
        // listings.
        expectListingsKept();
    }
}

TEST_F(NewsServerTest, NoServerThereChangesNothing) {
    // A port that was free a moment ago.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With port 0 in the address the system picks a free one, which getsockname then reads back.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The socket never listened, so once it is closed a connection to the port is refused at once
    // and the test need not wait for a timeout.
    close(fd);
    std::string port = std::to_string(ntohs(address.sin_port));
    EXPECT_EQ(run("--server 127.0.0.1:" + port + " out"), 1);
    // Compared whole: the message gives host, port and the system's own reason, and nothing
    // follows it.
    EXPECT_EQ(printed, "buildlistings: cannot reach the news server 127.0.0.1:" + port +
                           ": Connection refused\n");
    expectListingsKept();
}

}  // namespace
