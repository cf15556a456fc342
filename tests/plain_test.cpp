// The plain numbered form of the menu and of ravlo's menus: the same
// choices hand off the same bytes as the full screen; its lines; and the
// terminal's cursor resting on the selected line of the full screen.
#include <sys/stat.h>

#include <filesystem>

#include "console.h"
#include "core.h"
#include "examples.h"
#include "screens/filebox.h"
#include "screens/roomsmenu.h"
#include "state.h"
#include "testing.h"

namespace {

// The example data with an ftp service in the Post Office and twelve topics
// in the use list, so that a page can be turned.
void writeFixture() {
    writeExampleFiles();
    std::string sample = exampleSample();
    std::string mail = crlf({at(25, "mail"), at(26, "Read and send your letters")});
    sample.replace(sample.find(mail), mail.size(),
                   mail + crlf({at(25, "ftp ftp.example.org"),
                                at(26, "cd /pub" + std::string(42, ' ') + "N:anonymous")}));
    std::string more;
    for (char c = 'a'; c <= 'i'; ++c) more += crlf({std::string("misc.") + c + " Group " + c});
    sample.insert(sample.find("end."), more);
    writeFile("sample.txt", sample);
}

std::string handOffOf(std::string_view keys, ConsoleFace face, std::string* output = nullptr) {
    std::filesystem::remove("TEMPFILE.$$$");
    resetMenuState();
    chooseConsoleFace(face);
    std::string shown;
    int status = runScripted(keys, runMenu, output != nullptr ? output : &shown);
    chooseConsoleFace(ConsoleFace::kScreen);
    EXPECT_EQ(status, 0);
    return fileExists("TEMPFILE.$$$") ? readFile("TEMPFILE.$$$") : "(none)";
}

class PlainTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        writeFixture();
    }
};

TEST_F(PlainTest, EachChoiceHandsOffWhatTheFullScreenHandsOff) {
    struct Case {
        std::string keys;   // the full screen's
        std::string lines;  // the plain form's
    } cases[] = {
        {kDown + kDown + kEnter, "3\r"},      // a group of the use list
        {kEnter + kDown + kEnter, "1\r2\r"},  // from comp*'s listing
        {kDown + kEnter + kEnter, "2\r1\r"},  // a group listing
        {kEnter + kDown + kDown + kEnter + kLeft + kUp + kEnter, "1\r3\r<\r2\r"},  // and back
        {kPageDown + kDown + kEnter, "+\r12\r"},                                   // the next page
        {kPageDown + kPageUp + kEnter + kLeft + kDown + kDown + kEnter, "+\r-\r1\r\r3\r"},
        {kTab + kDown + kEnter + kDown + kEnter, "d\r2\r2\r"},  // the ftp entry
        {kTab + kEnter + kLeft + kDown + kEnter + kEnter, "d\r1\r<\r2\r1\r"},
        {"t", "t\r"},
        {"f", "f\r"},
        {kTab + "m", "d\rm\r"},
        {"q", "q\r"},
        {"lftp example.org\r", "l\rftp example.org\r"},  // the ftp default line
        {"lls -l\r", "x\r99\rl\rls -l\r"},               // lines that choose nothing first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines));
        std::string screen = handOffOf(c.keys, ConsoleFace::kScreen);
        EXPECT_EQ(handOffOf(c.lines, ConsoleFace::kLines), screen);
    }
}

// The terminal shows a plain line whole: a command longer than the 60
// characters kept is not cut into another one, it hands off nothing to run.
TEST_F(PlainTest, ATypedCommandLongerThanKeptRunsNothing) {
    EXPECT_EQ(handOffOf("l\r" + std::string(60, 'x') + "\r", ConsoleFace::kLines),
              std::string(60, 'x') + "\r\n");
    EXPECT_EQ(handOffOf("l\rtouch " + std::string(60, 'y') + "\r", ConsoleFace::kLines), "\r\n");
}

TEST_F(PlainTest, ShowsNumberedPlainLinesOfAtMost79Columns) {
    std::string sample = readFile("sample.txt");
    sample.replace(sample.find("Read this first"), 15, std::string(90, 'x'));
    writeFile("sample.txt", sample);
    std::string output;
    handOffOf("d\r1\rq\r", ConsoleFace::kLines, &output);
    EXPECT_EQ(output.substr(0, output.find(" 4. ")),
              "NEWSGROUPS of Town Square, page 1 of 2:\n"
              " 1. comp*  ENTIRE LIST OF COMPUTER GROUPS\n"
              " 2. comp.text/  Text processing\n"
              " 3. news.announce.newusers  " +
                  std::string(79 - 28, 'x') + "\n");
    EXPECT_NE(output.find("Choose (1-12, + - < d t f m l q ?): DEPARTMENTS of Town Square, "
                          "page 1 of 1:\n1. Library  Books, catalogues and reading rooms\n"),
              std::string::npos)
        << output;
    EXPECT_NE(
        output.find("Dpt. : Library, page 1 of 1:\n1. gopher  Library catalogue by subject\n"),
        std::string::npos)
        << output;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << output.substr(start, end - start);
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
}

// After each key of a walk the hidden cursor rests on the selected line, at
// its text's first character (column 8).
TEST_F(PlainTest, TheCursorRestsOnTheSelectedLine) {
    struct Step {
        std::string key;
        int row;
    } walk[] = {
        {kDown, 3},  {kPageDown, 2}, {kPageUp, 2}, {kTab, 15},  {kDown, 16},        {kEnter, 15},
        {kDown, 16}, {kLeft, 16},    {kTab, 2},    {kEnter, 2}, {kDown + kDown, 4}, {kLeft, 2},
    };
    std::string keys;
    for (const Step& step : walk) {
        keys += step.key;
        SCOPED_TRACE(testing::PrintToString(keys));
        resetMenuState();
        EXPECT_EQ(runScripted(keys, runMenu), kStatusInputEnded);
        EXPECT_EQ(screen.focusColumn, 8);
        EXPECT_EQ(screen.focusRow, step.row);
        EXPECT_FALSE(screen.cursorShown);
    }
}

RoomName rooms[3];
MainMenuChoice chosen;

TEST_F(PlainTest, TheRoomsMenuInBothFaces) {
    rooms[0].name = " Town Square";
    rooms[1].name = " Harbour";
    rooms[2].name = " University";
    struct Case {
        std::string keys, lines;
        MainChoice choice;
        int room;
    } cases[] = {
        {kDown + kEnter, "3\r", MainChoice::Room, 2},
        {kUp + kUp + kEnter, "1\r", MainChoice::Room, 0},
        {kDown + kDown + kEnter, "4\r", MainChoice::FileBox, 0},
        {"q", "x\rq\r", MainChoice::LogOut, 0},
        {std::string(1, kKeyEscape), "\r", MainChoice::Back, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines));
        for (ConsoleFace face : {ConsoleFace::kScreen, ConsoleFace::kLines}) {
            chooseConsoleFace(face);
            chosen = {};
            std::string output;
            runScripted(
                face == ConsoleFace::kLines ? c.lines : c.keys,
                [] { chosen = runRoomsMenu(rooms, 3, 1); }, &output);
            chooseConsoleFace(ConsoleFace::kScreen);
            EXPECT_EQ(chosen.choice, c.choice);
            EXPECT_EQ(chosen.room, c.room);
            if (face == ConsoleFace::kLines) {
                EXPECT_EQ(output.substr(0, output.find("Choose")),
                          "MAIN MENU, page 1 of 1:\n 1. Town Square\n 2. Harbour  (the current "
                          "room)\n 3. University\n 4. [F]  File Box\n 5. [Q]  Log out\n");
            }
        }
    }
    // The full screen's cursor rests on the line of the marker.
    runScripted(kDown, [] { chosen = runRoomsMenu(rooms, 3, 1); });
    EXPECT_EQ(screen.focusColumn, 8);
    EXPECT_EQ(screen.focusRow, 5);
}

TEST_F(PlainTest, TheFileBoxInBothFaces) {
    mkdir("downloads", 0700);
    writeFile("downloads/charts.zip", "zz");
    writeFile("downloads/tides.txt", "tide table\n");
    auto box = [] { runFileBox("downloads"); };
    // The full screen: the cursor on the file's line, then on the question.
    runScripted(kDown, box);
    EXPECT_EQ(screen.focusRow, 4);
    EXPECT_EQ(screen.focusColumn, 8);
    runScripted(kDown + "d", box);
    EXPECT_EQ(screen.focusRow, 23);
    // The plain lines: numbered, and d with a number deletes after a yes.
    chooseConsoleFace(ConsoleFace::kLines);
    std::string output;
    EXPECT_EQ(runScripted("d 2\ry\r\r", box, &output), -1);
    chooseConsoleFace(ConsoleFace::kScreen);
    EXPECT_EQ(output.substr(0, 37), "FILE BOX, page 1 of 1:\n 1. charts.zip");
    EXPECT_NE(output.find("\n 2. tides.txt "), std::string::npos) << output;
    EXPECT_NE(output.find("Delete tides.txt? (y/n) FILE BOX, page 1 of 1:\n 1. charts.zip"),
              std::string::npos)
        << output;
    EXPECT_FALSE(fileExists("downloads/tides.txt"));
    EXPECT_TRUE(fileExists("downloads/charts.zip"));
}

}  // namespace
