// What ENTER makes of the topic line under the cursor.
#include "newspane/selection.h"

#include <fstream>

#include "core.h"
#include "directory/grammar.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "testing.h"

namespace {

// Unlike the screen fixture this one does not reset the menu, so each test calls resetMenuState
// itself before it fills in topics.
class SelectionTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeExampleFiles();
    }
};

// What a choice can lead to: no change, one of two kinds of new listing, each with its own flag in
// the menu, or a command file for the newsreader.
enum Outcome { kNothing, kGroupListing, kSubHierarchy, kNewsreader };

TEST_F(SelectionTest, OutcomesOfTheLine) {
    // The character that ends the name decides: "/" opens a group listing, "*" a sub-hierarchy, a
    // blank starts the newsreader. An asterisk after a dotted name, as in "comp.ai*", does
    // nothing. The cut to 60 covers the whole command line: "trn " is 4, "rec.x." is 6, so 50 of
    // the 80 y's remain.
    struct Case {
        std::string line;
        Outcome outcome;
        std::string prefix;
        std::string command;  // after the selection; the file's line for kNewsreader
        int topicCount;       // of the new listing
    } cases[] = {
        {"comp* ENTIRE LIST OF COMPUTER GROUPS", kSubHierarchy, "comp", "comp. ", 4},
        {"comp.text/                 DIRECTORY           ", kGroupListing, "comp", "comp.text", 3},
        {"comp.ai/ x", kGroupListing, "comp", "comp.ai", 3},
        {"news.announce.newusers Read this first", kNewsreader, "news",
         "trn news.announce.newusers", 0},
        {"comp.ai* Artificial intelligence", kNothing, "comp", "comp.ai", 0},
        {"comp*/ odd", kGroupListing, "comp", "comp.", 1},  // "/" after the asterisk
        {"comp** x", kSubHierarchy, "comp", "comp.", 4},
        {"end.", kNothing, "end", "end.", 0},  // the end line of an empty listing
        {"", kNothing, "", "", 0},
        {"nodot at all", kNothing, "nodot at a", "", 0},  // the prefix holds 10
        {"comp.text", kNothing, "comp", "comp.text", 0},  // scan runs off the end
        {"rec.x." + std::string(80, 'y') + " z", kNewsreader, "rec",
         "trn rec.x." + std::string(50, 'y'), 0},  // cut to 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        resetMenuState();
        menu.reader = "trn";
        menu.topics[1] = c.line;
        // Two topics serve as a marker: the listings opened in the table have 1, 3 or 4, so a
        // count still at 2 shows that none was loaded.
        menu.topics[2] = "end.";
        menu.topicCount = 2;
        menu.newsRow = 1;
        // A file left by an earlier case would otherwise pass for this one's hand-off. On the
        // first round there is none, and the failed removal is ignored.
        std::remove(kCommandFileName);
        // The table pairs status 0 with the hand-off and -1 with every choice that writes no
        // command file.
        int status = runScripted("", selectTopic);
        EXPECT_EQ(menu.prefix, c.prefix);
        switch (c.outcome) {
            case kNewsreader:
                EXPECT_EQ(status, 0);
                EXPECT_EQ(readFile(kCommandFileName), c.command + "\r\n");
                break;
            case kNothing:
                EXPECT_EQ(status, -1);
                EXPECT_EQ(menu.command, c.command);
                EXPECT_EQ(menu.topicCount, 2);
                EXPECT_FALSE(menu.inGroupListing || menu.inSubHierarchy);
                break;
            case kGroupListing:
                EXPECT_EQ(status, -1);
                EXPECT_EQ(menu.command, c.command);
                EXPECT_TRUE(menu.inGroupListing);
                EXPECT_FALSE(menu.inSubHierarchy);
                EXPECT_EQ(menu.topicCount, c.topicCount);
                break;
            case kSubHierarchy:
                EXPECT_EQ(status, -1);
                EXPECT_TRUE(menu.inSubHierarchy);
                EXPECT_FALSE(menu.inGroupListing);
                EXPECT_EQ(menu.topicCount, c.topicCount);
                break;
        }
        if (c.outcome != kNewsreader) {
            EXPECT_FALSE(fileExists(kCommandFileName));
        }
    }
}

// The chosen topic is newsTop + newsRow, here 10 + 3 = 13. Opening a group listing keeps that pair
// in the saved fields, then shows the new listing from its first line.
TEST_F(SelectionTest, OpeningSavesThePositionAndStartsAtTheTop) {
    resetMenuState();
    menu.topics[13] = "comp.text/ x";
    menu.topicCount = 20;
    menu.newsTop = 10;
    menu.newsRow = 3;
    runScripted("", selectTopic);
    EXPECT_EQ(menu.savedNewsTop, 10);
    EXPECT_EQ(menu.savedNewsRow, 3);
    EXPECT_EQ(menu.newsTop, 0);
    EXPECT_EQ(menu.newsRow, 1);

    // The first selection replaced the listing and moved the cursor, so both are set up again. The
    // saved fields get 7, which matches neither 10 nor 3, so any saving would show.
    menu.topics[13] = "comp* x";
    menu.topicCount = 20;
    menu.newsTop = 10;
    menu.newsRow = 3;
    menu.savedNewsTop = menu.savedNewsRow = 7;
    runScripted("", selectTopic);
    EXPECT_EQ(menu.savedNewsTop, 7);  // a sub-hierarchy saves nothing
    EXPECT_EQ(menu.newsTop, 0);
    EXPECT_EQ(menu.newsRow, 1);
}

// The launcher runs the hand-off as a command: a name that holds what no
// newsgroup name holds is not handed off, and ENTER on it does nothing. The
// real names go on working.
TEST_F(SelectionTest, NamesNoNewsgroupHasAreNotHandedOff) {
    // Each entry breaks the naming rule in one way or more: shell characters, control characters,
    // bytes outside ASCII, or a hyphen or dot in front. The last needs its explicit length of 7,
    // because a plain literal would stop at the null byte and become the valid name "alt.a".
    const std::string unsafe[] = {
        "news.c$(touch${IFS}~pwned)",
        "news.a;id",
        "comp.ai\nreboot",
        "comp.ai\rx",
        "alt.`id`",
        "alt.a|b",
        "alt.a&b",
        "alt.a>b",
        "alt.a<b",
        "alt.a\\b",
        "alt.\"a\"",
        "alt.'a'",
        "alt.a*b",
        "alt.a?b",
        "alt.[ab]",
        "alt.~x",
        "alt.a\tb",
        "alt.\x7f",
        "alt.caf\xe9",
        "-e.x",
        ".alt.x",
        "alt.a#b",
        "alt.a{b}",
        "alt.a=b",
        std::string("alt.a\0b", 7),
    };
    // These keep the rule from growing too strict: plus signs, underscores, digits in front and
    // hyphens inside a name must all pass.
    const std::string real[] = {"comp.lang.c++",          "alt.binaries.pictures.e-book",
                                "de.comm.isdn4linux",     "alt.fan.b_movies",
                                "news.announce.newusers", "3b1.misc"};
    // The added " x" gives the name the blank that ends it, as in an ordinary topic line, so a
    // refusal comes from the name and not from the line's shape.
    auto choose = [](const std::string& name) {
        resetMenuState();
        menu.reader = "trn";
        menu.topics[1] = name + " x";
        menu.topics[2] = "end.";
        menu.topicCount = 2;
        menu.newsRow = 1;
        std::remove(kCommandFileName);
        return runScripted("", selectTopic);
    };
    for (const std::string& name : unsafe) {
        // PrintToString escapes control characters, which would garble the trace if written raw.
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_FALSE(isNewsgroupName(name));
        EXPECT_EQ(choose(name), -1);
        EXPECT_FALSE(fileExists(kCommandFileName));
        // The refused name must not open a listing either.
        EXPECT_EQ(menu.topicCount, 2);
    }
    for (const std::string& name : real) {
        SCOPED_TRACE(name);
        EXPECT_EQ(choose(name), 0);
        EXPECT_EQ(readFile(kCommandFileName), "trn " + name + "\r\n");
    }
    std::ifstream list(NAVMENU_SOURCE_DIR "/data/newsgroups/newsgroups.utf8");
    int names = 0;
    // The name runs up to the first tab; a line without one is taken whole, since substr accepts
    // npos as its length.
    for (std::string line; std::getline(list, line); ++names) {
        std::string name = line.substr(0, line.find('\t'));
        EXPECT_TRUE(isNewsgroupName(name)) << name;
    }
    // If the list could not be opened, the loop would run zero times and check nothing; the lower
    // bound turns that into a failure.
    EXPECT_GT(names, 40000);
}

// The command is the reader word, a blank and the name. The reset leaves the reader empty, and the
// blank is still written.
TEST_F(SelectionTest, EmptyReaderGivesALeadingBlank) {
    resetMenuState();
    menu.topics[1] = "news.answers x";
    menu.newsRow = 1;
    EXPECT_EQ(runScripted("", selectTopic), 0);
    EXPECT_EQ(readFile(kCommandFileName), " news.answers\r\n");
}

}  // namespace

// The reader word leads the command line the shell runs: one that could run
// more than the newsreader starts nothing, a plain name or path starts it.
TEST_F(SelectionTest, OnlyAPlainReaderWordStartsTheNewsreader) {
    // A blank or tab would split the word into a command with arguments, and a leading hyphen
    // would read as an option. They are refused along with the shell characters.
    const std::string unsafe[] = {"trn;id>F", "$(id>F)", "trn|id>F", "`id`", "trn&id>F",
                                  "trn id",   "-e id",   "trn\tx",   "trn'x"};
    // Slashes, dots, digits, hyphens, underscores and plus signs may appear in the word, and an
    // empty reader is accepted too.
    const std::string plain[] = {"trn", "/bin/rn", "./tin-2.6", "slrn_x+", ""};
    auto choose = [](const std::string& reader) {
        resetMenuState();
        menu.reader = reader;
        // The group name is a valid one throughout, so only the reader word can make the
        // difference.
        menu.topics[1] = "news.answers x";
        menu.topics[2] = "end.";
        menu.topicCount = 2;
        menu.newsRow = 1;
        std::remove(kCommandFileName);
        return runScripted("", selectTopic);
    };
    for (const std::string& reader : unsafe) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(choose(reader), -1);
        EXPECT_FALSE(fileExists(kCommandFileName));
    }
    for (const std::string& reader : plain) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(choose(reader), 0);
        EXPECT_EQ(readFile(kCommandFileName), reader + " news.answers\r\n");
    }
}
