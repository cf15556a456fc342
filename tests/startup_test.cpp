// Start-up order and its failures.
#include "console.h"
#include "core.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "testing.h"

namespace {

// Order matters here: fresh directory, reset menu, then the example files that each test removes
// from or adds to.
class StartupTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        resetMenuState();
        writeExampleFiles();
    }
};

TEST_F(StartupTest, MissingFilesEndWithTheirRuntimeError) {
    struct Case {
        const char* missing;
        std::string message;
        bool screenBlank;  // nothing drawn yet
    } cases[] = {
        {"READER.$$$", "Runtime error 002 at openRead READER.$$$.\n", true},
        {"CURROOM.$$$", "Runtime error 002 at openRead CURROOM.$$$.\n", true},
        {"sample.txt", "Runtime error 002 at openRead sample.txt.\n", true},
        {"GEN1", "Runtime error 002 at openRead GEN1.\n", false},  // at the drill-down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The previous round deleted one of these files, so the set is completed again and exactly
        // one is missing each time.
        writeExampleFiles();
        writeFile(kCommandFileName, "old\r\n");
        std::remove(c.missing);
        resetMenuState();
        std::string output;
        // The first three files are needed before anything is drawn. GEN1 is read only when the
        // scripted ENTER opens the first topic, so by then the menu is on the screen. The status 2
        // matches the 002 in the message.
        EXPECT_EQ(runScripted(kEnter, runMenu, &output), 2);
        EXPECT_EQ(output, c.message);
        EXPECT_EQ(readFile(kCommandFileName), "old\r\n");  // neither written nor removed
        EXPECT_EQ(rowText(1) == std::string(80, ' '), c.screenBlank);
    }
}

// What a run killed while writing left behind goes at the next start.
TEST_F(StartupTest, StaleTemporariesGoAtStart) {
    writeFile("TEMPFILE.$$$.ny5APS", "");
    writeFile("READER.$$$.Q7sd0k", "trn\r");
    runScripted("", runMenu);
    EXPECT_FALSE(fileExists("TEMPFILE.$$$.ny5APS"));
    EXPECT_FALSE(fileExists("READER.$$$.Q7sd0k"));
}

TEST_F(StartupTest, EveryRunStartsAtTheTop) {
    // Moves the cursor in both panes and presses ENTER, so the second run would show any position
    // carried over on disk.
    runScripted(kDown + kTab + kDown + kEnter, runMenu);
    resetMenuState();  // as the next run's process finds it
    runScripted("", runMenu);
    EXPECT_EQ(menu.newsTop, 0);
    EXPECT_EQ(menu.newsRow, 1);
    EXPECT_EQ(menu.deptRow, 14);
    EXPECT_EQ(menu.deptSel, 1);
    EXPECT_FALSE(menu.deptFocus);
    EXPECT_EQ(menu.reader, "trn");
    // The name keeps the leading blank from its file; the topic box leaves it out when drawing.
    EXPECT_EQ(menu.roomName, " Town Square");
    EXPECT_EQ(menu.topicCount, 4);
    EXPECT_EQ(menu.entryCount, 2);
}

}  // namespace
