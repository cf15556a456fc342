// The department pane's keys, pages, departments and entries.
#include "deptpane/deptpane.h"

#include "console.h"
#include "core.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "screen.h"
#include "testing.h"

namespace {

// Runs the whole menu on scripted keys and checks the department pane by the global menu state and
// by the cells left on the screen. The fixture puts example files in a temporary directory; a test
// either uses those or overwrites sample.txt with a room of its own. Each script begins with Tab,
// which gives the pane the focus, unless only the first drawing matters. The menu state outlives a
// run, so a test that runs the menu again to look at it afresh calls resetMenuState() in between.
class DeptPaneTest : public TempDirTest {
protected:
    // The base class goes first, because the example files written last belong in its directory.
    void SetUp() override {
        TempDirTest::SetUp();
        resetMenuState();
        writeExampleFiles();
    }
    // A room " Many" of `departments` departments; department k has k entries... capped.
    void writeManyRoom(int departments, int entries) {
        // The entries are written once, under a -Services heading after the "end." line, and not
        // below each department. With entries = 0 that heading stays, followed only by its offer.
        std::string sample = " Many\r\n";
        for (int d = 1; d <= departments; ++d)
            sample += crlf({at(3, "-Dept" + std::to_string(d)),
                            at(5, "offers: Offer of " + std::to_string(d))});
        sample += crlf({"+++", "beginuse", "end.", "  -Services"});
        for (int e = 1; e <= entries; ++e)
            sample += crlf(
                {at(25, "telnet host" + std::to_string(e)), at(26, "Entry " + std::to_string(e))});
        sample += crlf({at(5, "offers: x")});
        writeFile("sample.txt", sample);
        // Makes the room just written the current one, so the menu opens on it instead of on an
        // example room.
        writeFile("CURROOM.$$$", " Many\r\n");
    }
};

// Eleven departments are one more than a page holds: the first ten take deptRow 14 to 23 with
// deptTop 0, and the eleventh stands alone on a page with deptTop 10.
TEST_F(DeptPaneTest, CursorAndPages) {
    writeManyRoom(11, 0);
    struct Case {
        std::string keys;
        int top, row;
        bool focus;
    } cases[] = {
        {kDown, 0, 15, true},
        {kDown + kUp, 0, 14, true},
        {kUp, 0, 14, false},                // Up on the first line gives it back
        {repeat(kDown, 12), 0, 23, true},   // Down at the bottom does nothing
        {kPageDown, 10, 14, true},          // entry 11 alone
        {kPageDown + kDown, 10, 14, true},  // Down on the last entry does nothing
        {kPageDown + kPageDown, 10, 14, true},
        {kPageDown + kUp, 10, 14, false},  // Up on page 2's first line: back to news
        {kDown + kPageDown + kPageUp, 0, 14, true},
        {kPageUp, 0, 14, true},
        {kLeft + kRight + "TFMQLx", 0, 14, true},  // nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // Without this the cursor and page of the case before would be the starting point of this
        // one.
        resetMenuState();
        EXPECT_EQ(runScripted(kTab + c.keys, runMenu), kStatusInputEnded);
        EXPECT_EQ(menu.deptTop, c.top);
        EXPECT_EQ(menu.deptRow, c.row);
        EXPECT_EQ(menu.deptFocus, c.focus);
        // Ties the three fields together, counting departments from 1: top 0 and row 14 give 1,
        // top 0 and row 23 give 10, top 10 and row 14 give 11.
        EXPECT_EQ(menu.deptSel, menu.deptTop + menu.deptRow - 13);
        // Moving about must not hand off a command; only choosing an entry may.
        EXPECT_FALSE(fileExists(kCommandFileName));
    }
    resetMenuState();
    runScripted(kTab + kPageDown, runMenu);
    // deptRow is one less than the row on the screen, so the line with deptRow 14 is read from
    // screen row 15.
    EXPECT_EQ(cellsText(8, 13, 15), "Dept11");
    // Page 1 had a department on this line; page 2 has to blank it.
    EXPECT_EQ(cellsText(8, 13, 16), std::string(6, ' '));
    EXPECT_EQ(cellsText(15, 31, 13), "Offer of 11      ");
}

// The limit from the other side: ten departments fill rows 14 to 23 exactly, so Page Down finds no
// second page.
TEST_F(DeptPaneTest, TenEntriesHaveOnePage) {
    writeManyRoom(10, 0);
    runScripted(kTab + kPageDown, runMenu);
    EXPECT_EQ(menu.deptTop, 0);
}

TEST_F(DeptPaneTest, OpenDepartmentChooseEntry) {
    runScripted(kTab + kDown + kEnter, runMenu);
    EXPECT_TRUE(menu.inDepartment);
    EXPECT_EQ(menu.deptName, "Post Office");
    EXPECT_EQ(cellsText(1, 18, 14), "Dpt. : Post Office");
    EXPECT_EQ(cellAt(1, 14).fore, kRed);
    EXPECT_EQ(cellsText(8, 11, 15), "mail");
    EXPECT_EQ(cellAt(8, 15).fore, kWhite);
    // The department has a single entry, so the line below it must no longer show a department's
    // name from the list before.
    EXPECT_EQ(cellsText(8, 18, 16), std::string(11, ' '));
    EXPECT_EQ(cellsText(15, 40, 13), "Read and send your letters");
    EXPECT_EQ(cellsText(3, 6, 15), "--->");

    resetMenuState();
    // The first Enter opens the first department and the second chooses its second entry. Choosing
    // ends the menu with status 0, where a script that merely runs out gives kStatusInputEnded.
    EXPECT_EQ(runScripted(kTab + kEnter + kDown + kEnter, runMenu), 0);
    EXPECT_EQ(readFile(kCommandFileName), "lynx\r\n");
    // Choosing an entry puts its label in deptName, replacing the name of the department it was
    // found in.
    EXPECT_EQ(menu.deptName, "lynx");
}

// Department 12 is the second line of page 2: 10 + 15 - 13 = 12. Opening it starts a list of its
// own in the same pane, so top, row and selection all have to be brought back on Left.
TEST_F(DeptPaneTest, GoingBackReturnsToTheOpenedDepartment) {
    writeManyRoom(12, 3);
    runScripted(kTab + kPageDown + kDown + kEnter + kLeft, runMenu);
    EXPECT_FALSE(menu.inDepartment);
    EXPECT_EQ(menu.deptTop, 10);
    EXPECT_EQ(menu.deptRow, 15);
    EXPECT_EQ(menu.deptSel, 12);
    // The plain frame must be drawn again where the "Dpt. :" title had replaced it.
    EXPECT_EQ(cellsText(1, 14, 14), std::string{char(201)} + std::string(13, char(205)));
    EXPECT_EQ(cellsText(21, 33, 14), " DEPARTMENTS:");
}

TEST_F(DeptPaneTest, DepartmentWithoutEntries) {
    writeManyRoom(2, 0);
    runScripted(kTab + kEnter + kEnter, runMenu);  // ENTER in an empty list does nothing
    EXPECT_TRUE(menu.inDepartment);
    EXPECT_EQ(menu.entryCount, 0);
    EXPECT_EQ(cellsText(1, 12, 14), "Dpt. : Dept1");
    // The offer line is blanked over its full width, columns 15 to 79, so the department's own
    // offer does not stay behind.
    EXPECT_EQ(cellsText(15, 79, 13), std::string(65, ' '));
    EXPECT_FALSE(fileExists(kCommandFileName));
    resetMenuState();
    runScripted(kTab + kEnter + kLeft, runMenu);
    EXPECT_FALSE(menu.inDepartment);
    // entryCount counts whatever the pane lists: no entries inside the department, the two
    // departments again after Left.
    EXPECT_EQ(menu.entryCount, 2);
}

TEST_F(DeptPaneTest, FtpEntriesWriteTheirOfferSecond) {
    // "cd /pub" is 7 characters and the blanks are 42, which puts "N:" in column 50. The blanks
    // must reach the command file unchanged, since the position carries the meaning.
    std::string offer = "cd /pub" + std::string(42, ' ') + "N:anonymous";
    writeFile("sample.txt",
              crlf({" Town Square", at(3, "-Files"), at(25, "ftp ftp.example.org"), at(26, offer),
                    at(25, "ftp bare.example.org"), at(25, "gopherftp x"), at(5, "offers: Files"),
                    "+++", "beginuse", "end."}));
    struct Case {
        std::string keys;
        std::string file;
    } cases[] = {
        {"", "ftp ftp.example.org\r\n" + offer + "\r\n"},
        {kDown, "ftp bare.example.org\r\n\r\n"},  // an empty offer: an empty second line
        {kDown + kDown, "gopherftp x\r\n\r\n"},   // "ftp " anywhere counts
    };
    for (const Case& c : cases) {
        resetMenuState();
        EXPECT_EQ(runScripted(kTab + kEnter + c.keys + kEnter, runMenu), 0);
        EXPECT_EQ(readFile(kCommandFileName), c.file);
    }
}

// Case matters, so "Gopher" gets the colour of an unknown label, and no blank is needed after the
// prefix, so "ftpx" counts as ftp.
TEST_F(DeptPaneTest, LabelsColouredByTheirFirstLetters) {
    struct Case {
        const char* label;
        int color;
    } cases[] = {{"gopher x", kLightCyan},  {"telnet x", kLightBlue}, {"ftp x", kLightMagenta},
                 {"finger x", kLightGreen}, {"mail x", kWhite},       {"lynx x", kMagenta},
                 {"Library", kLightRed},    {"Gopher", kLightRed},    {"", kLightRed},
                 {"ftpx", kLightMagenta}};
    for (const Case& c : cases) EXPECT_EQ(labelColor(c.label), c.color) << c.label;
}

TEST_F(DeptPaneTest, LongLabelsRunOverTheDivider) {
    std::string name = std::string(40, 'N');
    writeFile("sample.txt", crlf({" Town Square", at(3, "-" + name + "tail"), at(5, "offers: o"),
                                  "+++", "beginuse", "end."}));
    runScripted("", runMenu);
    EXPECT_EQ(cellsText(8, 47, 15), name);  // cut to its 40 characters by the loader
    // An entry's label may be longer than a department's name: 7 + 53 = 60 characters, which fill
    // columns 8 to 67 uncut.
    writeFile("sample.txt",
              crlf({" Town Square", "  -Svc", at(25, "telnet " + std::string(53, 'h')),
                    at(5, "offers: o"), "+++", "beginuse", "end."}));
    resetMenuState();
    runScripted(kTab + kEnter, runMenu);
    EXPECT_EQ(cellsText(8, 67, 15), "telnet " + std::string(53, 'h'));  // over 50 and the legend
}

}  // namespace
