// The launcher's own parts: what it takes from TEMPFILE.$$$ and CURROOM.$$$,
// the main menu and the file box, on the scripted console.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "console.h"
#include "examples.h"
#include "loop.h"
#include "newsreader.h"
#include "screens/filebox.h"
#include "screens/roomsmenu.h"
#include "testing.h"

namespace {

// Adds nothing to TempDirTest. RoomsMenuTest and FileBoxTest derive from it and call its SetUp
// before they prepare their own names and files.
class LauncherTest : public TempDirTest {};

TEST_F(LauncherTest, TakesOnlyTheFirstLineOfTheCommandFileAsTheCommand) {
    struct Case {
        const char* what;
        // Built with an explicit length where needed: the NUL case is 15 bytes, and a C string
        // would stop after "ls".
        std::string file;
        std::string command;
        // True where a CR LF is followed by a second line, even an empty one. In the "an LF alone"
        // case text follows the command too, yet ftp stays false and the offer empty: what comes
        // after a bare LF is cut off, not taken as an offer.
        bool ftp;
        std::string offer;
    } cases[] = {
        {"one line", "finger x@example.org\r\n", "finger x@example.org", false, ""},
        {"the last line needs no line end", "mail", "mail", false, ""},
        {"an LF alone ends the command", "ls\nrm -rf x\r\n", "ls", false, ""},
        {"a NUL ends it too", std::string("ls\0; rm -rf x\r\n", 15), "ls", false, ""},
        {"a second line makes it ftp", "ftp h\r\ncd /pub    N:anonymous\r\n", "ftp h", true,
         "cd /pub    N:anonymous"},
        {"an empty second line is still one", "ftp h\r\n\r\n", "ftp h", true, ""},
        {"an empty command", "\r\n", "", false, ""},
    };
    for (const Case& c : cases) {
        writeFile("TEMPFILE.$$$", c.file);
        HandOff handOff = readHandOff();
        EXPECT_TRUE(handOff.present) << c.what;
        EXPECT_FALSE(handOff.tooLong) << c.what;
        // Rebuilt from pointer and length, so a length that ran past the line end or the NUL would
        // fail here.
        EXPECT_EQ(std::string(handOff.command, static_cast<size_t>(handOff.length)), c.command)
            << c.what;
        EXPECT_EQ(handOff.ftp, c.ftp) << c.what;
        EXPECT_EQ(std::string(handOff.offer, static_cast<size_t>(handOff.offerLength)), c.offer)
            << c.what;
    }
}

TEST_F(LauncherTest, RefusesACommandLineTooLongToBeWhole) {
    // Cut, "rm -rf /tmp/old" could become "rm -rf /": it is never run.
    writeFile("TEMPFILE.$$$", std::string(kCommandMax + 1, 'x') + "\r\n");
    EXPECT_TRUE(readHandOff().tooLong);
    // The limit is inclusive and leaves out the CR LF: kCommandMax bytes pass, one more is
    // refused.
    writeFile("TEMPFILE.$$$", std::string(kCommandMax, 'x') + "\r\n");
    EXPECT_FALSE(readHandOff().tooLong);
}

// No file is written first. The present flag tells this from the empty command above, where the
// file exists and only the length is 0.
TEST_F(LauncherTest, AMissingCommandFileIsNoCommand) { EXPECT_FALSE(readHandOff().present); }

TEST_F(LauncherTest, TheCurrentRoomIsTheOneCurroomNames) {
    writeFile("sample.txt", exampleSample());
    RoomName rooms[4];
    int count = listRooms("sample.txt", rooms, 4);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(currentRoom(rooms, count), 0) << "no CURROOM.$$$: the first room";
    // The leading blank belongs to the name. Harbour is the second room listed, so its index is 1.
    writeFile("CURROOM.$$$", " Harbour\r\n");
    EXPECT_EQ(currentRoom(rooms, count), 1);
    // This line begins with a whole room name, so a prefix match would give 1. The result 0 is the
    // same as for a missing file; a caller cannot tell the two apart.
    writeFile("CURROOM.$$$", " Harbour and more\r\n");
    EXPECT_EQ(currentRoom(rooms, count), 0) << "a room sample.txt does not hold";
}

// ---- the main menu ----

RoomName menuRooms[3];
// runScripted is given a function without arguments, so the menu's result leaves through this
// variable and is read after the run.
MainMenuChoice chosen;
void runMenuOnExample() { chosen = runRoomsMenu(menuRooms, 3, 1); }

class RoomsMenuTest : public LauncherTest {
protected:
    // The names are globals that outlive a test, so they are set anew before each one.
    void SetUp() override {
        LauncherTest::SetUp();
        menuRooms[0].name = " Town Square";
        menuRooms[1].name = " Harbour";
        menuRooms[2].name = " University";
    }
};

TEST_F(RoomsMenuTest, ShowsTheRoomsInTheMenusLookWithTheCurrentOneMarked) {
    runScripted(std::string(1, kKeyEscape), runMenuOnExample);
    // Columns 1 to 32 hold a corner, 19 bars, the 11 characters of " MAIN MENU:" and one more bar.
    EXPECT_EQ(cellsText(1, 32, 1),
              "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
              "\xCD\xCD\xCD\xCD\xCD MAIN MENU:\xCD");
    EXPECT_EQ(cellAt(1, 1).back, 1) << "the frame is blue, as the menu's";
    EXPECT_EQ(cellsText(3, 20, 3), "     Town Square  ");
    // The arrow fills columns 3 to 6 and the name starts in column 7 with its own blank, so its
    // first letter stands in column 8, where the colours are read. The rooms take rows 3 to 5, the
    // two fixed entries rows 6 and 7.
    EXPECT_EQ(cellsText(3, 20, 4), "---> Harbour      ") << "the cursor starts on the current room";
    EXPECT_EQ(cellAt(8, 4).fore, 14) << "the current room in yellow";
    EXPECT_EQ(cellAt(8, 3).fore, 15);
    EXPECT_EQ(cellsText(8, 20, 6), "[F]  File Box");
    EXPECT_EQ(cellsText(8, 20, 7), "[Q]  Log out ");
    EXPECT_EQ(cellAt(80, 1).code, ' ') << "column 80 stays blank";
}

TEST_F(RoomsMenuTest, KeysChooseARoomTheFileBoxLogOutOrNothing) {
    struct Case {
        std::string keys;
        MainChoice choice;
        // Expected to be 0 for the other choices, so it names a room only together with
        // MainChoice::Room.
        int room;
    } cases[] = {
        {kEnter, MainChoice::Room, 1},
        {kDown + kEnter, MainChoice::Room, 2},
        {kUp + kUp + kUp + kEnter, MainChoice::Room, 0},
        {kDown + kDown + kEnter, MainChoice::FileBox, 0},
        {repeat(kDown, 9) + kEnter, MainChoice::LogOut, 0},
        {kEnd + kUp + kEnter, MainChoice::FileBox, 0},
        {"f", MainChoice::FileBox, 0},
        {"q", MainChoice::LogOut, 0},
        {"F", MainChoice::FileBox, 0},  // as the legend shows them
        {"xQ", MainChoice::LogOut, 0},
        {kDown + kLeft, MainChoice::Back, 0},
        {"x" + std::string(1, kKeyEscape), MainChoice::Back, 0},
    };
    for (const Case& c : cases) {
        // Cleared so that the result of the case before cannot pass for this one.
        chosen = {};
        EXPECT_EQ(runScripted(c.keys, runMenuOnExample), -1);
        EXPECT_EQ(chosen.choice, c.choice) << testing::PrintToString(c.keys);
        EXPECT_EQ(chosen.room, c.room) << testing::PrintToString(c.keys);
    }
}

RoomName manyRooms[25];
void runMenuOnMany() { chosen = runRoomsMenu(manyRooms, 25, 20); }

TEST_F(RoomsMenuTest, PagesOfEighteenStartOnTheCurrentRoomsPage) {
    for (int i = 0; i < 25; ++i) manyRooms[i].name = " Room " + std::to_string(i + 1);
    runScripted(std::string(1, kKeyEscape), runMenuOnMany);
    EXPECT_EQ(cellsText(3, 20, 3), "     Room 19      ") << "the second page, where room 21 is";
    EXPECT_EQ(cellsText(3, 20, 5), "---> Room 21      ");
    EXPECT_EQ(cellsText(8, 20, 11), "[Q]  Log out ");
    runScripted(kPageUp + kEnter, runMenuOnMany);
    EXPECT_EQ(chosen.room, 2) << "PgUp goes back eighteen lines";
    EXPECT_EQ(cellsText(3, 20, 5), "---> Room 3       ");
    runScripted(kPageDown + kEnter, runMenuOnMany);
    EXPECT_EQ(chosen.choice, MainChoice::LogOut) << "PgDn stops on the last line";
}

TEST_F(RoomsMenuTest, CtrlCEndsLikeEveryConsoleProgram) {
    EXPECT_EQ(runScripted("\x03", runMenuOnExample), kStatusBreak);
}

// ---- the file box ----

void runBoxHere() { runFileBox("downloads"); }

class FileBoxTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        mkdir("downloads", 0700);
        // Written out of name order, so that the listing shows whether the box sorts.
        writeFile("downloads/tides.txt", "tide table\n");
        writeFile("downloads/charts.zip", std::string(12345, 'z'));
        mkdir("downloads/folder", 0700);
    }
};

TEST_F(FileBoxTest, ListsTheReceivedFilesByNameWithSizeAndDate) {
    runScripted(std::string(1, kKeyEscape), runBoxHere);
    EXPECT_EQ(cellsText(21, 30, 1), " FILE BOX:");
    std::string first = rowText(3), second = rowText(4);
    EXPECT_EQ(first.substr(2, 4), "--->");
    EXPECT_EQ(first.substr(7, 12), "charts.zip  ");
    // Of the date only the first digit is checked, because the file is dated when the test runs.
    EXPECT_NE(first.find("       12345  2"), std::string::npos) << first;
    EXPECT_EQ(second.substr(7, 10), "tides.txt ");
    EXPECT_NE(second.find("          11  "), std::string::npos) << second;
    EXPECT_EQ(rowText(5).substr(7, 6), "      ") << "a folder is no received file";
}

// Names are in the user's locale: in a UTF-8 one each character shows as
// its code page 437 glyph, bytes that are no UTF-8 as "?".
TEST_F(FileBoxTest, UtfEightNamesShowAsTheirGlyphs) {
    setenv("LC_ALL", "C.UTF-8", 1);
    // The literals are split because a hex escape takes in every hex digit that follows: \xbc
    // would swallow the "be" of "ber". The bytes c3 a9 become code 82 hex and c3 bc becomes 81.
    writeFile(
        "downloads/caf\xc3\xa9 \xc3\xbc"
        "ber.txt",
        "x");
    writeFile("downloads/bad\xff.txt", "x");
    runScripted(std::string(1, kKeyEscape), runBoxHere);
    // Later tests run in the same process and would inherit the locale.
    unsetenv("LC_ALL");
    EXPECT_EQ(rowText(3).substr(7, 9), "bad?.txt ");
    EXPECT_EQ(rowText(4).substr(7, 14),
              "caf\x82 \x81"
              "ber.txt ");
}

TEST_F(FileBoxTest, DeletesOnlyAfterYes) {
    runScripted(kDown + "dn" + kLeft, runBoxHere);
    EXPECT_TRUE(fileExists("downloads/tides.txt"));
    // The keys end with the question unanswered, so row 23 still shows it after the run.
    runScripted(kDown + "d", runBoxHere);
    EXPECT_NE(rowText(23).find("Delete tides.txt? (y/n)"), std::string::npos) << rowText(23);
    runScripted(kDown + "dy" + kLeft, runBoxHere);
    EXPECT_FALSE(fileExists("downloads/tides.txt"));
    EXPECT_TRUE(fileExists("downloads/charts.zip"));
    EXPECT_EQ(rowText(4).substr(7, 10), "          ");
}

TEST_F(FileBoxTest, AnEmptyOrMissingFolderSaysSo) {
    auto runMissing = [] { runFileBox("nowhere"); };
    // With no file listed, d and ENTER have nothing to act on, and the message must still stand
    // afterwards.
    runScripted(std::string("d\r") + kLeft, runMissing);
    EXPECT_EQ(cellsText(8, 29, 3), "No files received yet.");
}

}  // namespace

namespace {

// The host's answer to the reader probe, as its script writes it.
TEST(NewsReaderTest, AGroupOpensInTheFirstReaderTheHostHas) {
    struct Case {
        const char* what;
        const char* site;  // the site's reader word
        const char* answer;
        // AsHandedOff and None come with an empty command; Other brings the line to run instead.
        ReaderPlan::Kind kind;
        const char* command;
    } cases[] = {
        {"the reader handed off is there", "", "reader trn\nreader tin\nserver news\n",
         ReaderPlan::AsHandedOff, ""},
        {"tin reads from the server known", "", "reader tin\nreader lynx\nserver news:119\n",
         ReaderPlan::Other, "tin -r comp.ai"},
        {"tin without a server reads the spool", "", "reader tin\nserver \n", ReaderPlan::Other,
         "tin comp.ai"},
        {"the site's reader first", "nn", "reader tin\nreader nn\nserver news\n", ReaderPlan::Other,
         "nn comp.ai"},
        {"lynx opens the group's URL", "", "reader lynx\nserver news.example.org:1119\n",
         ReaderPlan::Other, "lynx news://news.example.org:1119/comp.ai"},
        {"a server name that is no host name stays out", "", "reader lynx\nserver a;b\n",
         ReaderPlan::Other, "lynx news:comp.ai"},
        {"none at all", "nn", "server news\n", ReaderPlan::None, ""},
    };
    for (const Case& c : cases) {
        // The reader handed off is trn in each case and wins if the host has it. Next comes the
        // site's word: nn is chosen although the answer lists tin first. The server "a;b" is left
        // out of the URL, which gives news:comp.ai.
        ReaderPlan plan = planReader("trn", c.site, "comp.ai", c.answer);
        EXPECT_EQ(plan.kind, c.kind) << c.what;
        EXPECT_STREQ(plan.command, c.command) << c.what;
        EXPECT_LT(std::strlen(plan.said), 80u) << c.what;
    }
}

TEST(NewsReaderTest, OnlyAReaderWordAndAGroupNameAreANewsRead) {
    std::string_view group;
    EXPECT_TRUE(isNewsRead("trn comp.ai", "trn", group));
    EXPECT_EQ(group, "comp.ai");
    // These fail in turn for no group, an empty group, a longer first word, a second argument, a
    // shell character and an option in the group's place.
    for (const char* line : {"trn", "trn ", "trnx comp.ai", "trn comp.ai x", "trn a;rm", "trn -r"})
        EXPECT_FALSE(isNewsRead(line, "trn", group)) << line;
    EXPECT_FALSE(isNewsRead("t;x comp.ai", "t;x", group));  // a word the shell would act on
    char script[400];
    // The site's word would go into a shell script, so one the shell would expand is refused. An
    // empty word is accepted.
    EXPECT_FALSE(readerProbe("rn", "$(x)", script, sizeof script));
    EXPECT_TRUE(readerProbe("rn", "", script, sizeof script));
}

}  // namespace
