// What ENTER makes of the topic line under the cursor.
#include "newspane/selection.h"

#include "core.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "testing.h"

namespace {

class SelectionTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeExampleFiles();
    }
};

enum Outcome { kNothing, kGroupListing, kSubHierarchy, kNewsreader };

TEST_F(SelectionTest, OutcomesOfTheLine) {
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
        {"end.", kNothing, "end", "end.", 0},               // the end line of an empty listing
        {"", kNothing, "", "", 0},
        {"nodot at all", kNothing, "nodot at a", "", 0},  // the prefix holds 10
        {"comp.text", kNothing, "comp", "comp.text", 0},    // scan runs off the end
        {"rec.x." + std::string(80, 'y') + " z", kNewsreader, "rec",
         "trn rec.x." + std::string(50, 'y'), 0},           // cut to 60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        resetMenuState();
        menu.reader = "trn";
        menu.topics[1] = c.line;
        menu.topics[2] = "end.";
        menu.topicCount = 2;
        menu.newsRow = 1;
        std::remove(kCommandFileName);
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

TEST_F(SelectionTest, EmptyReaderGivesALeadingBlank) {
    resetMenuState();
    menu.topics[1] = "news.answers x";
    menu.newsRow = 1;
    EXPECT_EQ(runScripted("", selectTopic), 0);
    EXPECT_EQ(readFile(kCommandFileName), " news.answers\r\n");
}

}  // namespace
