// The listing builder, run as the program it is on small lists; its files
// are compared byte for byte.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing.h"

namespace {

class BuildListingsTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(builtProgram("buildlistings"))) << builtProgram("buildlistings");
        std::filesystem::create_directory("out");
    }

    // Runs the tool with `args` in the test's directory; returns its exit
    // status, with what it printed (standard output, then error) in `printed`.
    int run(const std::string& args) {
        std::string command = "'" + builtProgram("buildlistings") + "' " + args + " >stdout 2>stderr";
        int status = std::system(command.c_str());
        printed = readFile("stdout") + readFile("stderr");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string printed;
};

// Sections with no groups, as every listing has them.
std::string emptySections(std::initializer_list<std::string_view> names) {
    std::string out;
    for (std::string_view name : names) out += crlf({"begin" + std::string(name), "end."});
    return out;
}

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
    std::string part1 =
        crlf({"beginalt", "alt.test Test", "end."}) + emptySections({"bionet", "bit", "biz"});
    std::string part2 = emptySections({"clari", "gnu", "info", "k12", "relcom", "hep", "ieee"});
    std::string gen2 =
        crlf({"beginrec", "rec.music Music", "end."}) + emptySections({"sci", "soc", "talk"});
    EXPECT_EQ(readFile("out/GEN1"), gen1);
    EXPECT_EQ(readFile("out/PART1"), part1);
    EXPECT_EQ(readFile("out/PART2"), part2);
    EXPECT_EQ(readFile("out/GEN2"), gen2);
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

TEST_F(BuildListingsTest, DescriptionsBecomeCodePage437OrPlainText) {
    struct Case {
        std::string description;  // UTF-8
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
        expected += name + " " + c.line + "\r\n";
    }
    writeFile("list", list);
    ASSERT_EQ(run("list out"), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"), expected + "end.\r\n" + emptySections({"misc", "news"}));
}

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
    for (const Case& c : cases) {
        writeFile("list", "comp.cut\t" + c.description + "\n");
        ASSERT_EQ(run("list out"), 0) << printed;
        EXPECT_EQ(readFile("out/GEN1"),
                  crlf({"begincomp", c.line, "end."}) + emptySections({"misc", "news"}));
    }
}

TEST_F(BuildListingsTest, ReportsWhatItLeavesOut) {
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
              "comp." + std::string(51, 'n') + "\tFits the command\n"
              "comp." + std::string(52, 'n') + "\tToo long for the command\n");
    ASSERT_EQ(run("--exclude exclude list out"), 0) << printed;
    EXPECT_EQ(readFile("out/GEN1"),
              crlf({"begincomp", "comp.abc Kept", "comp." + std::string(51, 'n') + " Fits the command",
                    "end."}) +
                  emptySections({"misc", "news"}));
    EXPECT_EQ(readFile("out/PART1"), crlf({"beginalt", "alt.sports Sports", "end."}) +
                                         emptySections({"bionet", "bit", "biz"}));
    EXPECT_NE(printed.find("not listed: 3 groups of 2 other hierarchies, 5 excluded, "
                           "4 unusable names, 1 too long to hand off, 1 repeated names\n"),
              std::string::npos)
        << printed;
}

TEST_F(BuildListingsTest, RefusesBadUsageAndInputWritingNothing) {
    writeFile("list", "comp.x\tX\n");
    writeFile("empty", "control\n\n");
    writeFile("notadir", "");
    const char* cases[] = {
        "",
        "list",
        "list out extra",
        "--verbose list out",
        "--exclude",
        "--exclude missing list out",
        "missing out",
        "list missingdir",
        "list notadir",
        "empty out",  // no newsgroup at all: keep the old listings
    };
    for (const char* args : cases) {
        EXPECT_EQ(run(args), 1) << args;
        EXPECT_EQ(printed.rfind("buildlistings: ", 0), 0u) << args << ": " << printed;
        EXPECT_TRUE(std::filesystem::is_empty("out")) << args;
    }
}

}  // namespace
