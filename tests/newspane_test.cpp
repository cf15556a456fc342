// The news pane's keys, listings and going back, on the example data.
#include "newspane/newspane.h"

#include "console.h"
#include "core.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "screen.h"
#include "testing.h"

namespace {

class NewsPaneTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        resetMenuState();
        writeExampleFiles();
    }
    // A room " Big" whose use list holds `topics` groups.
    void writeBigRoom(int topics) {
        std::string sample = crlf({" Big", "  -Desk", "    offers: help", "+++", "beginuse"});
        for (int i = 1; i <= topics; ++i)
            sample += "news.group" + std::to_string(i) + " Group " + std::to_string(i) + "\r\n";
        sample += "end.\r\n";
        writeFile("sample.txt", sample);
        writeFile("CURROOM.$$$", " Big\r\n");
    }
};

TEST_F(NewsPaneTest, CursorAndPages) {
    writeBigRoom(25);  // pages of 10, 10 and 5 topics
    struct Case {
        std::string keys;
        int top, row;
        bool deptFocus;
    } cases[] = {
        {kDown, 0, 2, false},
        {kUp, 0, 1, false},  // Up on the first row does nothing
        {kDown + kDown + kUp, 0, 2, false},
        {repeat(kDown, 9), 0, 10, false},
        {repeat(kDown, 10), 0, 10, true},   // Down on the tenth row acts as TAB
        {kPageDown + kUp, 10, 1, false},    // Up never turns the page back
        {kDown + kPageDown, 10, 1, false},  // the new page starts on its first row
        {kPageDown + kPageDown, 20, 1, false},
        {kPageDown + kPageDown + kPageDown, 20, 1, false},  // the last page stays
        {kPageDown + kPageDown + repeat(kDown, 4), 20, 5, false},
        {kPageDown + kPageDown + repeat(kDown, 5), 20, 5, true},  // Down on the last topic
        {kPageUp, 0, 1, false},
        {kPageDown + kDown + kPageUp, 0, 1, false},
        {kDown + "TFMQLx" + kRight + kHome, 0, 2, false},  // upper case and other keys do nothing
    };
    for (const Case& c : cases) {
        resetMenuState();
        EXPECT_EQ(runScripted(c.keys, runMenu), kStatusInputEnded)
            << testing::PrintToString(c.keys);
        EXPECT_EQ(menu.newsTop, c.top) << testing::PrintToString(c.keys);
        EXPECT_EQ(menu.newsRow, c.row) << testing::PrintToString(c.keys);
        EXPECT_EQ(menu.deptFocus, c.deptFocus) << testing::PrintToString(c.keys);
        EXPECT_FALSE(fileExists(kCommandFileName));
    }
}

TEST_F(NewsPaneTest, PagesShowTheirTopicsAndTheMarker) {
    writeBigRoom(25);
    runScripted(kPageDown + kPageDown + kDown, runMenu);
    EXPECT_EQ(cellsText(8, 20, 2), "news.group21 ");
    EXPECT_EQ(cellsText(8, 20, 6), "news.group25 ");
    EXPECT_EQ(cellsText(2, 49, 7), std::string(48, ' '));
    EXPECT_EQ(cellsText(3, 6, 2), "    ");
    EXPECT_EQ(cellsText(3, 6, 3), "--->");
    EXPECT_EQ(cellsText(15, 22, 13), "Group 22");
}

TEST_F(NewsPaneTest, CursorMoveChangesOnlyMarkersAndBar) {
    writeBigRoom(25);
    runScripted("", runMenu);
    Screen before = screen;
    runScripted(kDown, runMenu);
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& a = before.cells[row - 1][column - 1];
            const Cell& b = cellAt(column, row);
            bool same = a.code == b.code && a.fore == b.fore && a.back == b.back;
            bool allowed =
                row == kDescriptionRow || (column >= 3 && column <= 6 && (row == 2 || row == 3));
            EXPECT_TRUE(same || allowed) << column << "," << row;
        }
    }
}

TEST_F(NewsPaneTest, CommandLettersHandOff) {
    struct Case {
        std::string keys;
        std::string file;
    } cases[] = {
        {"t", "MAIN MENU\r\n"},
        {"f", "LOCAL\r\n"},
        {"m", "mail\r\n"},
        {"q", "logout\r\n"},
        {kTab + "q", "logout\r\n"},  // the same letters in the department pane
        {"l" + std::string("ls -l\r"), "ls -l\r\n"},
        {"l" + std::string("ftp host\r"), "ftp host\r\n" + std::string(kFtpDefaultLine) + "\r\n"},
        {"l\r", "\r\n"},
        {"l" + std::string(70, 'x') + "\r", std::string(60, 'x') + "\r\n"},
    };
    for (const Case& c : cases) {
        writeFile(kCommandFileName, "an earlier, longer command file\r\nline two\r\n");
        resetMenuState();
        EXPECT_EQ(runScripted(c.keys, runMenu), 0) << c.keys;
        EXPECT_EQ(readFile(kCommandFileName), c.file) << c.keys;
        for (int row = 1; row <= kScreenRows; ++row)
            EXPECT_EQ(rowText(row), std::string(80, ' ')) << c.keys << " row " << row;
    }
}

TEST_F(NewsPaneTest, ManualPromptEchoesOnRowTwo) {
    runScripted("lcd /tmpx\b\b", runMenu);
    EXPECT_EQ(rowText(1), "enter Unix command: " + std::string(60, ' '));
    EXPECT_EQ(cellsText(1, 10, 2), "cd /tm    ");
    EXPECT_EQ(screen.column, 7);
    EXPECT_FALSE(fileExists(kCommandFileName));  // input ended before ENTER
}

// What the prompt shows is what runs: past 60 characters nothing more is
// taken or echoed, and Backspace takes back the last one shown.
TEST_F(NewsPaneTest, ManualPromptTakesNoMoreThanItKeeps) {
    runScripted("l" + std::string(60, 'x') + "yz\b!\r", runMenu);
    EXPECT_EQ(readFile(kCommandFileName), std::string(59, 'x') + "!\r\n");
    resetMenuState();
    runScripted("l" + std::string(58, 'x') + "abcdef", runMenu);
    EXPECT_EQ(cellsText(1, 80, 2), std::string(58, 'x') + "ab" + std::string(20, ' '));
}

TEST_F(NewsPaneTest, DrillDownAndBack) {
    // ENTER on comp*: the sub-hierarchy listing of comp.
    runScripted(kEnter, runMenu);
    EXPECT_TRUE(menu.inSubHierarchy);
    EXPECT_EQ(cellsText(8, 16, 2), "comp.ai/ ");
    EXPECT_EQ(cellAt(8, 2).fore, kGreen);
    EXPECT_EQ(cellsText(8, 21, 3), "comp.security ");
    EXPECT_EQ(cellAt(8, 3).fore, kWhite);
    EXPECT_EQ(cellsText(8, 17, 4), "comp.text/");
    EXPECT_EQ(cellsText(15, 34, 13), "DIRECTORY           ");
    EXPECT_EQ(cellAt(15, 13).fore, kGreen);

    // ENTER on comp.text/ (row 3): its group listing; Left comes back to row 3.
    std::string toText = kEnter + kDown + kDown + kEnter;
    resetMenuState();
    runScripted(toText, runMenu);
    EXPECT_TRUE(menu.inGroupListing);
    EXPECT_EQ(menu.savedNewsRow, 3);
    EXPECT_EQ(menu.newsRow, 1);
    EXPECT_EQ(cellsText(8, 17, 2), "comp.text ");
    EXPECT_EQ(cellsText(8, 22, 3), "comp.text.misc ");
    EXPECT_EQ(cellsText(8, 20, 4), std::string(13, ' '));

    resetMenuState();
    runScripted(toText + kLeft, runMenu);
    EXPECT_FALSE(menu.inGroupListing);
    EXPECT_TRUE(menu.inSubHierarchy);
    EXPECT_EQ(menu.newsRow, 3);
    EXPECT_EQ(cellsText(3, 6, 4), "--->");

    resetMenuState();
    runScripted(toText + kLeft + kLeft, runMenu);
    EXPECT_FALSE(menu.inSubHierarchy);
    EXPECT_EQ(menu.newsRow, 1);
    EXPECT_EQ(cellsText(8, 12, 2), "comp*");

    // A group listing opened from the use list goes back to the use list.
    resetMenuState();
    runScripted(kDown + kEnter + kDown + kLeft, runMenu);
    EXPECT_FALSE(menu.inGroupListing);
    EXPECT_EQ(menu.newsRow, 1);
    EXPECT_EQ(cellsText(8, 17, 3), "comp.text/");

    // ENTER on a group of a group listing hands off the newsreader command.
    resetMenuState();
    EXPECT_EQ(runScripted(toText + kDown + kEnter, runMenu), 0);
    EXPECT_EQ(readFile(kCommandFileName), "trn comp.text.misc\r\n");
}

TEST_F(NewsPaneTest, LeftOnTheUseListReadsItAgain) {
    runScripted(kDown, runMenu);
    std::string sample = exampleSample();
    sample.replace(sample.find("news.announce.newusers"), 4, "misc");
    writeFile("sample.txt", sample);
    resetMenuState();
    runScripted(kDown + kLeft, runMenu);
    EXPECT_EQ(menu.newsRow, 1);
    EXPECT_EQ(cellsText(8, 30, 4), "misc.announce.newusers ");
}

TEST_F(NewsPaneTest, TabGivesTheKeyboardAndTakesItBack) {
    runScripted(kDown + kTab, runMenu);
    EXPECT_TRUE(menu.deptFocus);
    EXPECT_EQ(cellsText(3, 6, 3), "    ");  // no news marker while the departments have it
    EXPECT_EQ(cellsText(3, 6, 15), "--->");
    resetMenuState();
    runScripted(kDown + kTab + kTab, runMenu);
    EXPECT_FALSE(menu.deptFocus);
    EXPECT_EQ(menu.newsRow, 2);
    EXPECT_EQ(cellsText(3, 6, 3), "--->");
    EXPECT_EQ(cellsText(3, 6, 15), "    ");
    EXPECT_EQ(cellsText(15, 29, 13), "Text processing");
}

TEST_F(NewsPaneTest, OddListings) {
    // An empty use list: no rows, the marker on row 1, Down gives the keyboard away,
    // ENTER on the end line does nothing.
    writeFile("sample.txt", crlf({" Town Square", "+++", "beginuse", "end."}));
    runScripted(kEnter, runMenu);
    EXPECT_EQ(cellsText(8, 49, 2), std::string(42, ' '));
    EXPECT_EQ(cellsText(3, 6, 2), "--->");
    resetMenuState();
    runScripted(kDown, runMenu);
    EXPECT_TRUE(menu.deptFocus);

    // A tab inside the name part is not shown; a long name runs over the divider.
    std::string longName = "alt." + std::string(50, 'n') + ".x";
    writeFile("sample.txt", crlf({" Town Square", "+++", "beginuse", "comp.te\txt/ Text",
                                  longName + " Long", "end."}));
    resetMenuState();
    runScripted("", runMenu);
    EXPECT_EQ(cellsText(8, 17, 2), "comp.text/");
    EXPECT_EQ(cellAt(8, 2).fore, kGreen);
    EXPECT_EQ(cellsText(8, 8 + 56, 3), longName + " ");
}

}  // namespace
