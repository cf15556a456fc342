// The fixed layout: frames, titles, TOPIC box, key legend, description bar.
#include "screen.h"

#include "console.h"
#include "core.h"
#include "examples.h"
#include "testing.h"

namespace {

// The base set-up runs first because the example files are written under bare names, so they must
// land in the fresh directory it provides. Each test then starts from a reset menu.
class ScreenTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        resetMenuState();
        writeExampleFiles();
    }
};

// Columns and rows count from 1, up to 80 and 25. The position goes into each message because
// every failure reports a line in this helper, not the caller's.
void expectCell(int column, int row, unsigned char code, int fore, int back) {
    const Cell& cell = cellAt(column, row);
    EXPECT_EQ(cell.code, code) << "at " << column << "," << row;
    EXPECT_EQ(cell.fore, fore) << "at " << column << "," << row;
    EXPECT_EQ(cell.back, back) << "at " << column << "," << row;
}

// The cast to unsigned char matters for codes above 127, which a signed char would turn negative.
// The column only grows, so a text must fit on its row.
void expectText(int column, int row, std::string_view text, int fore, int back) {
    for (size_t i = 0; i < text.size(); ++i)
        expectCell(column + static_cast<int>(i), row, static_cast<unsigned char>(text[i]), fore,
                   back);
}

TEST_F(ScreenTest, StartScreenAsDrawn) {
    // With no keys scripted the menu draws itself, asks for input and ends; the cells it leaves
    // are what the rest of the test reads.
    EXPECT_EQ(runScripted("", runMenu), kStatusInputEnded);
    // Both frames are twelve rows high: 1 to 12 for the newsgroups and 14 to 25 for the
    // departments. Row 13 between them is left to the description bar.
    for (int top : {1, 14}) {
        int bottom = top + 11;
        expectCell(1, top, 201, kWhite, kBlue);
        expectCell(79, top, 187, kWhite, kBlue);
        expectCell(1, bottom, 200, kWhite, kBlue);
        expectCell(79, bottom, 188, kWhite, kBlue);
        expectCell(50, bottom, 202, kWhite, kBlue);
        expectCell(2, bottom, 205, kWhite, kBlue);
        expectCell(78, bottom, 205, kWhite, kBlue);
        for (int row = top + 1; row < bottom; ++row)
            for (int column : {1, 50, 79}) expectCell(column, row, 186, kWhite, kBlue);
    }
    expectCell(50, 1, 203, kWhite, kBlue);
    // The default colours tell an untouched cell from a written blank, which would carry the
    // colours in force.
    for (int row = 1; row <= 25; ++row)  // column 80 is never written
        expectCell(80, row, ' ', kDefaultColor, kDefaultColor);

    expectText(21, 1, " NEWSGROUPS:", kBlack, kLightGrey);
    expectText(60, 1, "TOPIC:", kBlack, kLightGrey);
    expectText(53, 6, "Town Square", kWhite, kBlack);
    expectText(21, 14, " DEPARTMENTS:", kBlack, kLightGrey);
    expectText(60, 14, "HELP:", kBlack, kLightGrey);

    // Keys and texts pair up by index, entry i on row 15 + i. The longest key, "PgDn/PgUp", fills
    // columns 51 to 59 and so ends right before its text at column 60.
    const char* keys[] = {"[L]",     "[TAB]", "\x18\x19", "PgDn/PgUp", "\x1b",
                          "[ENTER]", "[T]",   "[F]",      "[M]",       "[Q]"};
    const char* texts[] = {"-Launch Manually",
                           "-Toggle News/Dept",
                           "-Select",
                           "-Next/Previous Page",
                           "-Previous Directory",
                           "-Choose Entry",
                           "-Main Topics Menu",
                           "-File Box",
                           "-Mailox",
                           "-Logout"};
    for (int i = 0; i < 10; ++i) {
        expectText(51, 15 + i, keys[i], kWhite, kRed);
        expectText(60, 15 + i, texts[i], kWhite, kBlack);
    }

    expectText(1, 13, " DESCRIPTION:", kBlack, kLightGrey);
    expectCell(14, 13, ' ', kWhite, kRed);
    expectText(15, 13, "ENTIRE LIST OF COMPUTER GROUPS", kYellow, kRed);
    expectCell(79, 13, ' ', kWhite, kRed);

    expectText(3, 2, "--->", kWhite, kBlack);
    expectText(8, 2, "comp*", kYellow, kBlack);
    expectText(8, 3, "comp.text/", kGreen, kBlack);
    expectText(8, 4, "news.announce.newusers ", kWhite, kBlack);
    // The example listing counts four topics and the first stands on row 2, so row 5 is where the
    // fourth would appear.
    EXPECT_EQ(cellsText(8, 49, 5), std::string(42, ' '));  // the end line is never shown
    expectText(3, 15, "    ", kWhite, kBlack);             // no department marker yet
    expectText(8, 15, "Library", kLightRed, kBlack);
    expectText(8, 16, "Post Office", kLightRed, kBlack);
}

TEST_F(ScreenTest, TopicBoxShowsTheRoomFromItsSecondCharacter) {
    // The box is 26 cells wide, yet the 30-character room shows only b to z, 25 letters, with the
    // last cell blank. A room of one character has no second one and shows nothing.
    struct Case {
        std::string room;
        std::string shown;  // columns 53-78
    } cases[] = {
        {"", std::string(26, ' ')},
        {"X", std::string(26, ' ')},
        {"abcdefghijklmnopqrstuvwxyz0123", "bcdefghijklmnopqrstuvwxyz "},
    };
    for (const Case& c : cases) {
        writeFile("CURROOM.$$$", c.room + "\r\n");
        runScripted("", runMenu);
        EXPECT_EQ(cellsText(53, 78, 6), c.shown) << c.room;
    }
}

TEST_F(ScreenTest, DescriptionBarFollowsTheWords) {
    // The description starts after the first run of blanks; trailing blanks stay when words
    // precede them. "ENTIRE LIST OF" gives yellow and wins over "DIRECTORY", which gives green.
    // The match is case-sensitive, and anything else is white. Longer text is cut to 60
    // characters.
    struct Case {
        std::string line;
        std::string description;
        int color;
    } cases[] = {
        {"comp* ENTIRE LIST OF COMPUTER GROUPS", "ENTIRE LIST OF COMPUTER GROUPS", kYellow},
        {"comp.text/ Text processing", "Text processing", kWhite},
        {"news.announce.newusers Read this first", "Read this first", kWhite},
        {"comp.text/                 DIRECTORY           ", "DIRECTORY           ", kGreen},
        {"x DIRECTORY and ENTIRE LIST OF", "DIRECTORY and ENTIRE LIST OF", kYellow},
        {"x directory", "directory", kWhite},
        {"noblank", "", kWhite},
        {"trailing   ", "", kWhite},
        {"x " + std::string(70, 'd'), std::string(60, 'd'), kWhite},
    };
    for (const Case& c : cases) {
        // An empty program stands in for the menu, so the drawing function can be called directly
        // afterwards.
        runScripted("", [] {});
        menu.topics[1] = c.line;
        setTextColor(kWhite);  // as every drawing leaves it
        setBackColor(kBlack);
        showTopicDescription(1);
        EXPECT_EQ(menu.description, c.description) << c.line;
        expectText(1, 13, " DESCRIPTION:", kBlack, kLightGrey);
        expectText(15, 13, c.description, c.color, kRed);
        // First column after the text. With 60 characters it is 75, leaving 80 - 75 = 5 blanks up
        // to column 79; with an empty description it is 15, leaving 65.
        int end = 15 + static_cast<int>(c.description.size());
        EXPECT_EQ(cellsText(end, 79, 13), std::string(static_cast<size_t>(80 - end), ' '));
        expectCell(79, 13, ' ', kWhite, kRed);  // blanks keep the white in force
        // The bar must put white on black back, since the next drawing starts from those colours.
        EXPECT_EQ(screen.fore, kWhite);
        EXPECT_EQ(screen.back, kBlack);
    }
}

// The department title is 18 characters here and starts in column 1, over the frame's corner,
// while column 21 shows plain border again. Drawing the frame once more outside the department
// must bring back both the corner and the usual title.
TEST_F(ScreenTest, DepartmentTitleCoversTheCorner) {
    runScripted("", [] {});
    menu.deptName = "Post Office";
    menu.inDepartment = true;
    drawDeptFrame();
    expectText(1, 14, "Dpt. : Post Office", kRed, kLightGrey);
    expectCell(21, 14, 205, kWhite, kBlue);
    menu.inDepartment = false;
    drawDeptFrame();
    expectCell(1, 14, 201, kWhite, kBlue);
    expectText(21, 14, " DEPARTMENTS:", kBlack, kLightGrey);
}

}  // namespace
