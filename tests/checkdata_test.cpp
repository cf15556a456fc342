// The data checker, run as the program it is: a small clean data set passes
// without a word, and each trap planted in it yields exactly its findings,
// with file, line and severity, and the exit status that goes with them.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "examples.h"
#include "testing.h"

namespace {

using Lines = std::vector<std::string>;

// Two rooms sharing the department Library, whose entries stand in the first.
const Lines kSample = {
    at(2, "Town Square"),                                                    // 1
    at(3, "-Library"),                                                       // 2
    at(25, "gopher gopher.example.org"),                                     // 3
    at(26, "Library catalogue by subject"),                                  // 4
    at(25, "ftp ftp.example.org"),                                           // 5
    at(26, "cd /pub                                          N:anonymous"),  // 6
    at(5, "offers: Books and catalogues"),                                   // 7
    at(3, "-Post Office"),                                                   // 8
    at(25, "mail"),                                                          // 9
    at(26, "Read and send your letters"),                                    // 10
    at(5, "offers: Your letters"),                                           // 11
    "+++",                                                                   // 12
    "beginuse",                                                              // 13
    "comp* ENTIRE LIST OF COMPUTER GROUPS",                                  // 14
    "comp.text/ Text processing",                                            // 15
    "news.announce.newusers Read this first",                                // 16
    "end.",                                                                  // 17
    at(2, "Harbour"),                                                        // 18
    at(3, "-Library"),                                                       // 19
    at(5, "offers: Branch library at the harbour"),                          // 20
    "+++",                                                                   // 21
    "beginuse",                                                              // 22
    "alt* ENTIRE LIST OF ALTERNATIVE GROUPS",                                // 23
    "end.",                                                                  // 24
};

// The fixture spreads five sections over four listings: comp and news here, alt in PART1, clari in
// PART2 and rec in GEN2. Cases edit this listing by line number, so a line added here shifts the
// numbers they use and expect.
const Lines kGen1 = {
    "begincomp",                               // 1
    "comp.ai Artificial intelligence",         // 2
    "comp.ai.games Programs that play games",  // 3
    "comp.security Keeping computers safe",    // 4
    "comp.text Text processing",               // 5
    "comp.text.misc Other text topics",        // 6
    "end.",                                    // 7
    "beginnews",                               // 8
    "news.announce.newusers Read this first",  // 9
    "end.",                                    // 10
};

const std::string kPart1 =
    crlf({"beginalt", "alt.test Testing", "alt.folklore.urban Urban legends", "end."});
// A section may stand empty: its header and end line alone bring no finding, and it still counts
// among the 5 sections of the clean run.
const std::string kPart2 = crlf({"beginclari", "end."});
const std::string kGen2 = crlf({"beginrec", "rec.boats Boats", "end."});

// Gives each test a fresh directory with a complete clean data set and a way to run the tool on
// it. A test then spoils one thing and expects findings for that alone, so any change to the data
// here must leave it clean, or the exact counts of findings below no longer hold.
class CheckDataTest : public TempDirTest {
protected:
    void SetUp() override {
        // The base class goes first, since the relative paths below and `dir` rest on what it
        // prepares.
        TempDirTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a tool that was not built
        // shows as this one message with its path, not as a string of wrong exit statuses.
        ASSERT_TRUE(std::filesystem::exists(builtProgram("checkdata")))
            << builtProgram("checkdata");
        std::filesystem::create_directory("data");
        writeFile("data/sample.txt", crlf(kSample));
        // The leading blank belongs to the room name, because a room header starts in column 2.
        // The name has to match a header of sample.txt, or the checker reports it.
        writeFile("data/CURROOM.$$$", crlf({" Town Square"}));
        writeFile("data/READER.$$$", crlf({"trn"}));
        // The checker takes these five lines by position: the second is the e-mail address and the
        // fourth the line settings, 8N1 or 7E1.
        writeFile("data/YOURINFO.$$$",
                  crlf({"jdoe", "jdoe@example.net", "5551234", "7E1", "c:\\ravlo"}));
        writeFile("data/PART1", kPart1);
        writeFile("data/PART2", kPart2);
        writeFile("data/GEN1", crlf(kGen1));
        writeFile("data/GEN2", kGen2);
    }

    // Runs the tool with `args` from the directory `in`; returns its exit
    // status, with its standard output in `out` and its findings, one a
    // line, in `findings`.
    int run(const std::string& args, const std::string& in = ".") {
        // `args` reaches the shell unquoted, so one string can hold several options; a caller
        // whose argument may contain blanks adds its own quotes. The redirections name files in
        // `dir`, so a run started inside data/ leaves no output among the files it checks.
        std::string command = "cd '" + in + "' && '" + builtProgram("checkdata") + "' " + args +
                              " >'" + dir + "/stdout' 2>'" + dir + "/stderr'";
        int status = std::system(command.c_str());
        out = readFile(dir + "/stdout");
        // Each run starts with an empty list, so a test may call this again and again and always
        // looks at the last run alone.
        findings.clear();
        std::istringstream lines(readFile(dir + "/stderr"));
        for (std::string line; std::getline(lines, line);) findings.push_back(line);
        // -1 stands for a shell that did not exit normally. A tool killed by a signal usually
        // comes back from the shell as 128 plus the signal's number. Neither equals the 0, 1 or 2
        // the tests expect, so a crash cannot pass for a result.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out;
    std::vector<std::string> findings;
};

TEST_F(CheckDataTest, CleanDataPassesSilentlyAndIsOnlyRead) {
    // Lists the file names in data/, so that a file the run creates, removes or renames there
    // shows as a difference between the two calls.
    auto names = [] {
        std::string out;
        for (const auto& entry : std::filesystem::directory_iterator("data"))
            out += entry.path().filename().string() + "\n";
        return out;
    };
    std::string before = names();
    // Without an argument the tool checks the directory it is started in; the last line of this
    // test names the directory instead.
    EXPECT_EQ(run("", "data"), 0);
    EXPECT_EQ(findings, std::vector<std::string>{});
    // The totals follow from the fixture: Library counts once in each room, which with Post Office
    // makes 3 departments; gopher, ftp and mail are the 3 entries; the groups are 5 in comp, 1 in
    // news, 2 in alt, none in clari and 1 in rec, so 9. Adding a line to the sample data changes
    // this text.
    EXPECT_EQ(out,
              "checkdata: 2 rooms, 3 departments, 3 entries, 4 topics, 5 sections, 9 groups "
              "checked: 0 errors, 0 warnings\n");
    EXPECT_EQ(names(), before);
    EXPECT_EQ(run("data"), 0);
}

TEST_F(CheckDataTest, DemoDataPassesClean) {
    // The source directory may have blanks in its path, hence the inner quotes.
    EXPECT_EQ(run(std::string("'") + NAVMENU_SOURCE_DIR + "/data/demo'"), 0);
    // Status 0 alone would still allow warnings, so the list of findings has to be empty too.
    EXPECT_EQ(findings, std::vector<std::string>{});
}

TEST_F(CheckDataTest, TakesOptionsAsEveryToolDoesAndUsageErrorsExitWithTwo) {
    // In turn: two directories, an unknown long option, an unknown short one, a value for an
    // option that takes none, and two directories after the "--" that ends the options.
    for (const char* args :
         {"data data", "--frobnicate", "-x data", "--help=yes", "-- data data"}) {
        EXPECT_EQ(run(args), 2) << args;
        // Fatal, because the next line reads the first finding and there must be one.
        ASSERT_EQ(findings.size(), 1u) << args << ": " << ::testing::PrintToString(findings);
        EXPECT_EQ(findings[0].rfind("checkdata: ", 0), 0u) << findings[0];
    }
    // A directory that cannot be found counts as a usage error, with 2; status 1 is kept for
    // errors found in the data.
    EXPECT_EQ(run("no-such-directory"), 2);
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(out.find("Usage: checkdata [DIR]"), std::string::npos);
    EXPECT_NE(out.find("Exit status"), std::string::npos);
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(out.rfind("checkdata (navmenu) ", 0), 0u) << out;
    // With a name that starts with a dash, the directory can only be given after "--"; without it
    // the name would be read as options.
    std::filesystem::rename("data", "-data");
    EXPECT_EQ(run("-- -data"), 0) << ::testing::PrintToString(findings);
}

// A site directory holds no user's files; one that does is reported, and
// so is an entry kind whose client this host lacks.
TEST_F(CheckDataTest, ASiteDirectoryNeedsNoUsersFiles) {
    std::filesystem::remove("data/CURROOM.$$$");
    std::filesystem::remove("data/YOURINFO.$$$");
    std::filesystem::create_directory("bin");
    // Empty scripts suffice as clients, as they only have to be found on PATH and be executable.
    // tin plays the newsreader.
    for (const char* client : {"gopher", "tin"}) {
        writeFile(std::string("bin/") + client, "#!/bin/sh\n");
        std::filesystem::permissions(std::string("bin/") + client,
                                     std::filesystem::perms::owner_all);
    }
    // Ends in a blank because it is put before the command as a shell assignment, which changes
    // PATH for that one run of the tool and not for the test.
    std::string path = "PATH='" + dir + "/bin' ";
    // Only the status is checked here: the clients present differ from host to host, and a missing
    // one is just a warning, which leaves the status at 0.
    EXPECT_EQ(run("--site data"), 0) << ::testing::PrintToString(findings);
    EXPECT_EQ(run("data"), 1);  // as a user's directory it lacks CURROOM.$$$
    std::filesystem::remove("data/READER.$$$");
    EXPECT_EQ(run("--site data"), 0) << ::testing::PrintToString(findings);

    // Only gopher and a reader on PATH: ftp and mail are missing.
    std::string command = "cd '" + dir + "' && " + path + "'" + builtProgram("checkdata") +
                          "' --site data 2>stderr >/dev/null";
    // Two clients are missing, yet the status stays 0, as it does for any run that yields warnings
    // and no error.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::string said = readFile(dir + "/stderr");
    EXPECT_NE(said.find("data/sample.txt:5: warning: no ftp on this host"), std::string::npos)
        << said;
    EXPECT_NE(said.find("data/sample.txt:9: warning: no mail on this host"), std::string::npos);
    EXPECT_EQ(said.find("gopher"), std::string::npos) << said;
    // READER.$$$ is gone by now, so no particular reader is asked for and the tin in bin/ is
    // enough.
    EXPECT_EQ(said.find("newsreader"), std::string::npos) << said;

    writeFile("data/YOURINFO.$$$", crlf({"jdoe", "jdoe@example.net", "5551234", "7E1", "x"}));
    EXPECT_EQ(run("--site data"), 1);
    ASSERT_FALSE(findings.empty());
    // The finding has no line number, since it is the presence of the file that is wrong and not a
    // line in it.
    EXPECT_EQ(findings[0].rfind("data/YOURINFO.$$$: error: each user's own file", 0), 0u)
        << findings[0];
}

// One change to a list of lines. `line` counts from 1 in the list as the earlier edits have left
// it, not in the original; Remove ignores `text`.
struct Edit {
    enum Op { Set, Insert, Remove } op;
    int line;
    std::string text;
};

// What one line of the tool's output must look like: `start` has to follow "data/" at its very
// beginning, while `phrase` may stand anywhere in it. The rest of the message is left open, so its
// wording can change without touching the cases.
struct Finding {
    std::string start;  // "sample.txt:10: error: ", after "data/"
    std::string phrase;
};

struct Case {
    const char* name;
    // Edits apply to GEN1 or sample.txt only; a case for any other file must give `whole`.
    const char* file;         // in data/
    std::vector<Edit> edits;  // to kSample or kGen1
    // In the order the tool prints them. They also settle the exit status: 1 if one of them is an
    // error, otherwise 0.
    std::vector<Finding> expected;
    // Being empty means "use the edits", so a case cannot ask for a file of no bytes this way; the
    // one for an empty reader writes a lone line end.
    std::string whole = {};  // the file's bytes instead, when not empty
};

Lines edited(Lines lines, const std::vector<Edit>& edits) {
    for (const Edit& e : edits) {
        // Worked out anew for each edit, since inserting or erasing makes earlier iterators
        // invalid. An insertion goes before this line, so the new text takes over its number.
        auto where = lines.begin() + (e.line - 1);
        if (e.op == Edit::Set) *where = e.text;
        if (e.op == Edit::Insert) lines.insert(where, e.text);
        if (e.op == Edit::Remove) lines.erase(where);
    }
    return lines;
}

Lines repeated(int times, const Lines& block) {
    Lines out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Raises the line number with each text, so the block keeps its order: two lines inserted at 19
// end up in 19 and 20. With a fixed number each would land before the one inserted just ahead of
// it.
std::vector<Edit> inserts(int line, const Lines& lines) {
    std::vector<Edit> out;
    for (const std::string& text : lines) out.push_back({Edit::Insert, line++, text});
    return out;
}

// Each case starts from clean data, and its line numbers are those after the edits: a line
// inserted at 1 moves the Harbour header from 18 to 19. Lengths are chosen around the limits.
// "comp.security " has 14 characters and with 190 more makes 204, over 200. A label of 5 + 38 = 43
// characters brings only a warning; one of 5 + 56 = 61 that starts in column 25 ends in column 85,
// past 84, and is an error.
const Case kCases[] = {
    {"RoomNameInAnEarlierLine",
     "sample.txt",
     {{Edit::Insert, 1, "Welcome to the Harbour"}},
     {{"sample.txt:19: error: ", "the room name \" Harbour\" occurs in line 1 before its header"}}},
    {"ServiceWordInAContinuation",
     "sample.txt",
     {{Edit::Set, 10, at(26, "Email the clerk")}},
     {{"sample.txt:10: error: ",
       "service word \"mail\" in columns 27 to 30 but column 25 is "
       "blank"}}},
    {"DashInColumn3OfAnEntry",
     "sample.txt",
     {{Edit::Set, 10, at(3, "- Read and send")}},
     {{"sample.txt:10: error: ", "department line (\"-\" in column 3"}}},
    {"PlusesInAnEntry",
     "sample.txt",
     {{Edit::Set, 4, at(26, "C+++ and more")}},
     {{"sample.txt:4: error: ", "\"+++\" in an entry line of department \"Library\""}}},
    {"OffersInAnEntry",
     "sample.txt",
     {{Edit::Set, 4, at(26, "The library offers: books")}},
     {{"sample.txt:4: error: ", "\"offers:\" in column 38 inside the entries of department"}}},
    {"OffersTooFarRight",
     "sample.txt",
     {{Edit::Set, 7, at(9, "offers: Books")}},
     {{"sample.txt:7: error: ", "\"offers:\" in columns 9 to 15 runs past column 12"}}},
    {"DepartmentNameBeforeItsFirstLine",
     "sample.txt",
     {{Edit::Insert, 1, "Stamps at the -Post Office"}},
     {{"sample.txt:1: error: ", "\"-Post Office\" here"}}},
    {"SectionHeaderWithCapital",
     "GEN2",
     {},
     {{"GEN2:1: error: ", "section header \"Beginrec\" is not exactly \"beginrec\""}},
     crlf({"Beginrec", "rec.boats Boats", "end."})},
    {"SectionHeaderWithTrailingBlank",
     "GEN2",
     {},
     {{"GEN2:1: error: ", "section header \"beginrec \" is not exactly \"beginrec\""}},
     crlf({"beginrec ", "rec.boats Boats", "end."})},
    {"EndLineWithBlank",
     "GEN1",
     {{Edit::Set, 7, "end. "}},
     {{"GEN1:7: error: ", "end line \"end. \" is not exactly \"end.\""}}},
    {"GroupsOutOfOrder",
     "GEN1",
     {{Edit::Set, 5, "comp.ai.vision Seeing machines"}},
     {{"GEN1:5: error: ", "component \"ai\" comes again after \"security\""}}},
    {"TabInAGroupLine",
     "GEN1",
     {{Edit::Set, 4, "comp.security\tKeeping computers safe"}},
     {{"GEN1:4: error: ", "tab between the group name and its description"}}},
    {"GroupNameHoldingEndDot",
     "sample.txt",
     {{Edit::Insert, 16, "misc.legend.x Legends"}},
     {{"sample.txt:16: error: ", "contains \"end.\""}}},
    {"LineOver200Characters",
     "GEN1",
     {{Edit::Set, 4, "comp.security " + std::string(190, 'x')}},
     {{"GEN1:4: warning: ", "line of 204 characters"}}},
    {"TabInATopicName",
     "sample.txt",
     {{Edit::Set, 16, "news.announce.newusers\tRead this first"}},
     {{"sample.txt:16: error: ",
       "hands nothing off, since \"news.announce.newusers\\tRead\" is no newsgroup's name"}}},
    {"CommandInATopicName",
     "sample.txt",
     {{Edit::Set, 16, "news.a;id Read this first"}},
     {{"sample.txt:16: error: ", "\"news.a;id\" is no newsgroup's name (it holds \";\")"}}},
    {"CommandInAGroupName",
     "GEN1",
     {{Edit::Set, 4, "comp.c$(touch${IFS}~pwned) x"}},
     {{"GEN1:4: error: ", "is no newsgroup's name (it holds \"$\"): choosing it hands nothing"}}},
    {"OptionAsAGroupName",
     "GEN1",
     {{Edit::Set, 4, "-comp.security x"}},
     {{"GEN1:4: error: ", "(it begins with \"-\")"}}},
    {"RoomWithoutDepartments",
     "sample.txt",
     {{Edit::Remove, 19, ""}, {Edit::Remove, 19, ""}},
     {{"sample.txt:18: warning: ", "has no department lines"}}},
    {"RoomWithoutUseList",
     "sample.txt",
     {{Edit::Remove, 22, ""}, {Edit::Remove, 22, ""}, {Edit::Remove, 22, ""}},
     {{"sample.txt:18: error: ", "room \" Harbour\" has no use list"}}},
    {"DepartmentNoBlockDefines",
     "sample.txt",
     {{Edit::Set, 19, at(3, "-Ferry Office")}},
     {{"sample.txt:19: error: ", "department \"Ferry Office\" has no service lines"}}},
    {"MoreThan20Departments",
     "sample.txt",
     inserts(19, repeated(20, {at(3, "-Library"), at(5, "offers: Again")})),
     {{"sample.txt:59: error: ", "department 21 of the room"}}},
    {"MoreThan20Entries",
     "sample.txt",
     inserts(9, repeated(20, {at(25, "telnet host.example.org")})),
     {{"sample.txt:29: error: ", "service line 21 of department \"Post Office\""}}},
    {"LabelOverTheDivider",
     "sample.txt",
     {{Edit::Set, 9, at(25, "mail " + std::string(38, 'x'))}},
     {{"sample.txt:9: warning: ", "label of 43 characters"}}},
    {"LabelCutAtColumn84",
     "sample.txt",
     {{Edit::Set, 9, at(25, "mail " + std::string(56, 'x'))}},
     {{"sample.txt:9: error: ", "label runs past column 84"}}},
    {"BlankContinuationEmptiesAnOffer",
     "sample.txt",
     {{Edit::Insert, 5, ""}},
     {{"sample.txt:5: error: ", "blank continuation line"}}},
    {"ContinuationStartingBeforeColumn26",
     "sample.txt",
     {{Edit::Set, 10, at(25, "Read and send")}},
     {{"sample.txt:10: error: ", "text before column 26"}}},
    {"ServiceWordLeftOfColumn25",
     "sample.txt",
     {{Edit::Set, 5, at(24, "ftp ftp.example.org")}},
     {{"sample.txt:5: error: ", "service word \"ftp\" in column 24, not 25"}}},
    {"ContinuationLeftOfColumn25",
     "sample.txt",
     {{Edit::Set, 10, at(24, "mail the clerk")}},
     {{"sample.txt:10: error: ", "service word \"mail\" in column 24, not 25"}}},
    {"HierarchyNotOneOf18",
     "sample.txt",
     {{Edit::Set, 14, "Comp* ENTIRE LIST OF COMPUTER GROUPS"}},
     {{"sample.txt:14: error: ", "\"Comp\" is none of the 18 hierarchy names"}}},
    {"DirectoryLineWithEmptyListing",
     "sample.txt",
     {{Edit::Set, 15, "comp.graphics/ Graphics"}},
     {{"sample.txt:15: error: ", "the group listing \"comp.graphics\" is empty"}}},
    {"SectionMissingFromItsListing",
     "sample.txt",
     {{Edit::Set, 14, "misc* ENTIRE LIST OF MISCELLANEOUS GROUPS"}},
     {{"sample.txt:14: error: ", "GEN1 has no section \"beginmisc\""}}},
    {"TopicLineThatDoesNothing",
     "sample.txt",
     {{Edit::Set, 14, "comp.ai* Artificial intelligence"}},
     {{"sample.txt:14: error: ", "ENTER on this topic line does nothing"}}},
    {"MissingEndOfRoom",
     "sample.txt",
     {{Edit::Remove, 12, ""}},
     {{"sample.txt:17: error: ",
       "room header \" Harbour\" follows the departments of room "
       "\" Town Square\" with no \"+++\""}}},
    {"ReaderNeitherRnNorTrn",
     "READER.$$$",
     {},
     {{"READER.$$$:1: warning: ",
       "\"slrn\" is neither rn nor trn, the two setup offers: choosing a "
       "newsgroup hands off \"slrn news.answers\""}},
     crlf({"slrn"})},
    {"ReaderLongerThanTheMenuKeeps",
     "READER.$$$",
     {},
     {{"READER.$$$:1: error: ", "the menu keeps \"/usr/bin/t\" and hands off"}},
     crlf({"/usr/bin/trn"})},
    {"ReaderEmpty", "READER.$$$", {}, {{"READER.$$$:1: error: ", "no newsreader"}}, "\r\n"},
    {"ReaderThatIsNoPlainName",
     "READER.$$$",
     {},
     {{"READER.$$$:1: error: ", "\"trn;id>F\" is no plain program name"}},
     crlf({"trn;id>F"})},
    {"ReaderOfTwoLines",
     "READER.$$$",
     {},
     {{"READER.$$$:2: warning: ", "1 line after the first: the menu reads only the first line"}},
     crlf({"rn", "trn"})},
    {"UserInfoShort",
     "YOURINFO.$$$",
     {},
     {{"YOURINFO.$$$: error: ", "4 lines, not the five setup writes"}},
     crlf({"jdoe", "jdoe@example.net", "5551234", "7E1"})},
    {"UserInfoLong",
     "YOURINFO.$$$",
     {},
     {{"YOURINFO.$$$:6: error: ", "6 lines, not the five setup writes"}},
     crlf({"jdoe", "jdoe@example.net", "5551234", "7E1", "c:\\ravlo", "extra"})},
    {"UserInfoLineSettings",
     "YOURINFO.$$$",
     {},
     {{"YOURINFO.$$$:4: error: ", "line settings \"8n1\" are neither 8N1 nor 7E1"}},
     crlf({"jdoe", "jdoe@example.net", "5551234", "8n1", "c:\\ravlo"})},
    {"UserInfoAnswerOverEighty",
     "YOURINFO.$$$",
     {},
     {{"YOURINFO.$$$:2: warning: ", "the e-mail address of 81 characters: setup keeps at most 80"}},
     crlf({"jdoe", std::string(81, 'j'), "5551234", "8N1", "c:\\ravlo"})},
    {"CurrentRoomNamesNoHeader",
     "CURROOM.$$$",
     {},
     {{"CURROOM.$$$:1: error: ",
       "the first line of sample.txt that contains the room name "
       "\"Library\" is line 2"}},
     crlf({"Library"})},
};

// googletest finds this by its name and the argument's type; without it a failing case would be
// shown as a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives every case its own clean data directory, so no case sees the
// file another one spoiled.
class CheckDataCaseTest : public CheckDataTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CheckDataCaseTest, ReportsExactlyItsFindings) {
    const Case& c = GetParam();
    std::string file = c.file;
    // Only the one file is overwritten; the rest of the set stays clean, so a finding can only
    // stem from this change.
    if (!c.whole.empty())
        writeFile("data/" + file, c.whole);
    else
        writeFile("data/" + file, crlf(edited(file == "GEN1" ? kGen1 : kSample, c.edits)));

    // A single error among the expected findings makes the status 1, whatever warnings stand
    // beside it.
    bool error = false;
    for (const Finding& f : c.expected)
        error = error || f.start.find(" error: ") != std::string::npos;
    EXPECT_EQ(run("data"), error ? 1 : 0);
    // Fatal, because the loop below uses the same index for both lists. The equal count also
    // catches findings nobody expected.
    ASSERT_EQ(findings.size(), c.expected.size()) << ::testing::PrintToString(findings);
    for (size_t k = 0; k < findings.size(); ++k) {
        EXPECT_EQ(findings[k].rfind("data/" + c.expected[k].start, 0), 0u) << findings[k];
        EXPECT_NE(findings[k].find(c.expected[k].phrase), std::string::npos) << findings[k];
    }
}

// The case's name becomes the end of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Traps, CheckDataCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Line ends and file ends, which an editor does not show.
TEST_F(CheckDataTest, ReportsLineEndsTheMenuReadsOtherwise) {
    writeFile("data/GEN2", "beginrec\nrec.boats Boats\nend.\n");
    EXPECT_EQ(run("data"), 1);
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/GEN2:1: error: every line ends with LF alone", 0), 0u);

    // One LF alone joins two lines: the section's end line is lost in its group line.
    writeFile("data/GEN2", "beginrec\r\nrec.boats Boats\nend.\r\n");
    EXPECT_EQ(run("data"), 1);
    ASSERT_EQ(findings.size(), 2u) << ::testing::PrintToString(findings);
    // Only a CR ends a line, so the group line reads on through the LF and swallows "end."; the
    // section then never closes.
    EXPECT_EQ(findings[0].rfind("data/GEN2:1: error: section \"beginrec\" has no end line", 0), 0u);
    EXPECT_EQ(findings[1].rfind("data/GEN2:2: error: line ends with LF alone", 0), 0u);

    // A CR alone does end a line, so the section is read properly and both findings are mere
    // warnings.
    writeFile("data/GEN2", "beginrec\rrec.boats Boats\r\nend.");
    EXPECT_EQ(run("data"), 0);
    ASSERT_EQ(findings.size(), 2u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/GEN2:1: warning: line ends with CR alone", 0), 0u);
    EXPECT_EQ(findings[1].rfind("data/GEN2:2: warning: last line has no CR LF", 0), 0u);

    writeFile("data/GEN2", kGen2 + "\x1a" + "rec.lost Lost\r\n");
    EXPECT_EQ(run("data"), 1);
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/GEN2:4: error: Ctrl-Z", 0), 0u);

    writeFile("data/GEN2", kGen2 + "\x1a");  // a Ctrl-Z at the very end is the old custom
    EXPECT_EQ(run("data"), 0);
    EXPECT_EQ(findings, std::vector<std::string>{});
}

TEST_F(CheckDataTest, ReportsAMissingFileInsteadOfEnding) {
    std::filesystem::remove("data/YOURINFO.$$$");  // the launcher's, and only when there
    EXPECT_EQ(run("data"), 0) << ::testing::PrintToString(findings);

    // Without either, the menu stops at once with run-time error 2.
    for (const char* file : {"CURROOM.$$$", "READER.$$$"}) {
        // Moved out of data/ and put back at the end of each round, so just one file is missing at
        // a time.
        std::filesystem::rename("data/" + std::string(file), "kept");
        EXPECT_EQ(run("data"), 1) << file;
        ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
        EXPECT_EQ(
            findings[0].rfind(
                "data/" + std::string(file) +
                    ": error: file not found: the menu ends at start-up with run-time error 2",
                0),
            0u)
            << findings[0];
        std::filesystem::rename("kept", "data/" + std::string(file));
    }

    std::filesystem::remove("data/GEN2");
    EXPECT_EQ(run("data"), 1);
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/GEN2: error: file not found", 0), 0u);

    std::filesystem::remove("data/sample.txt");
    EXPECT_EQ(run("data"), 1);
    // GEN2 is still missing from the step before, hence two findings; the one for sample.txt comes
    // first.
    EXPECT_EQ(findings.size(), 2u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/sample.txt: error: file not found", 0), 0u);
}

// The menu refuses a FIFO, a device or a socket in a data file's place.
TEST_F(CheckDataTest, ReportsADataFileThatIsNoFile) {
    std::filesystem::remove("data/READER.$$$");
    // Opening a FIFO to read waits for a writer, and /dev/zero never ends, so a checker that read
    // before looking at the file's type would hang here. The link shows that its target's type is
    // what counts.
    mkfifo("data/READER.$$$", 0644);
    std::filesystem::remove("data/GEN2");
    std::filesystem::create_symlink("/dev/zero", "data/gen2");
    EXPECT_EQ(run("data"), 1);
    // Joined into one text, so the two findings may come in either order.
    std::string all = ::testing::PrintToString(findings);
    ASSERT_EQ(findings.size(), 2u) << all;
    EXPECT_NE(all.find("data/READER.$$$: error: not a regular file (a directory, FIFO, device or "
                       "socket): the menu ends at start-up with run-time error 5"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("data/gen2: error: not a regular file (a directory, FIFO, device or "
                       "socket): choosing a hierarchy of this listing ends the menu with "
                       "run-time error 5"),
              std::string::npos)
        << all;
}

TEST_F(CheckDataTest, FindsFilesIgnoringCaseAsTheMenuDoes) {
    std::filesystem::rename("data/sample.txt", "data/SAMPLE.TXT");
    // Seven letters and a colon from column 9 would be too far right under any file name; the
    // finding must carry the name as it stands on disk.
    writeFile("data/SAMPLE.TXT", crlf(edited(kSample, {{Edit::Set, 7, at(9, "offers: x")}})));
    EXPECT_EQ(run("data"), 1);
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("data/SAMPLE.TXT:7: error: ", 0), 0u);
}

TEST_F(CheckDataTest, CountsAFloodOfOneKindInsteadOfListingIt) {
    Lines gen1 = {"begincomp"};
    for (int i = 0; i < 15; ++i)
        gen1.push_back("comp.g" + std::to_string(i) + " " + std::string(200, 'x'));
    gen1.insert(gen1.end(),
                {"end.", "beginnews", "news.announce.newusers Read this first", "end."});
    writeFile("data/GEN1", crlf(gen1));
    // The new GEN1 has no comp.text groups, so the topic line for them would be an error of its
    // own and is taken out.
    writeFile("data/sample.txt", crlf(edited(kSample, {{Edit::Remove, 15, ""}})));
    EXPECT_EQ(run("data"), 0);
    ASSERT_EQ(findings.size(), 11u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[10].rfind("data/GEN1:12: warning: 5 more lines longer than 200", 0), 0u)
        << findings[10];
}

}  // namespace
