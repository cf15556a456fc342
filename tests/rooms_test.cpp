/*
 * Checks how loadRoom and loadDepartment turn CURROOM.$$$ and sample.txt into the entries of the
 * global menu. Most tests write a sample, call roomOf or departmentOf, and compare the
 * "label=offer" strings that entries() builds. Both helpers first fill the slots with stale text,
 * so an offer that a load forgets to clear shows up in the comparison. The sample must be written
 * before either helper is called, because they don't write it themselves. The grammar tables fix
 * the columns at which lines are recognised and cut.
 */
#include "directory/rooms.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "examples.h"
#include "testing.h"

namespace {

using RoomsTest = TempDirTest;

// The valid entries, one "label=offer" each.
std::vector<std::string> entries() {
    // Slots are numbered from 1, so the loop runs up to and including entryCount. An entry without
    // an offer comes out as "Two=".
    std::vector<std::string> out;
    for (int k = 1; k <= menu.entryCount; ++k)
        out.push_back(std::string(menu.entries[k].label.view()) + "=" +
                      std::string(menu.entries[k].offer.view()));
    return out;
}

// Fills every slot with text a load must never show.
void staleEntries() {
    // Covers all slots, used or not. A department without an offers line must then come out with
    // an empty offer, not with "stale offer".
    for (int k = 1; k <= kEntryCapacity; ++k) {
        menu.entries[k].label.assign("stale label");
        menu.entries[k].offer.assign("stale offer");
    }
}

// Writes only the room's name; sample.txt must be there already. It returns the entries, and the
// caller checks roomName itself.
std::vector<std::string> roomOf(std::string_view room) {
    writeFile("CURROOM.$$$", crlf({room}));
    staleEntries();
    loadRoom();
    return entries();
}

std::vector<std::string> departmentOf(std::string_view name) {
    // The name has to be taken before staleEntries runs, because a test passes the label of an
    // entry, which staleEntries overwrites.
    menu.deptName.assign(name);
    // Cleared so that the check after the load proves that loadDepartment sets it, even when no
    // department is found.
    menu.inDepartment = false;
    staleEntries();
    loadDepartment();
    EXPECT_TRUE(menu.inDepartment);
    return entries();
}

// Two rooms sharing the department Library, whose entries stand in the first.
const std::string kSample = exampleSample();

using Lines = std::vector<std::string>;

TEST_F(RoomsTest, ExampleRoomsAndDepartments) {
    writeFile("sample.txt", kSample);
    // Set beforehand to show that loadRoom leaves the flag alone.
    menu.inDepartment = true;
    EXPECT_EQ(roomOf(" Town Square"),
              (Lines{"Library=Books, catalogues and reading rooms", "Post Office=Your letters"}));
    EXPECT_EQ(menu.roomName, " Town Square");
    EXPECT_TRUE(menu.inDepartment);  // the caller's to clear
    EXPECT_EQ(roomOf(" Harbour"), (Lines{"Library=Branch library at the harbour"}));

    const Lines library{"gopher=Library catalogue by subject", "lynx=Reading room of the library"};
    EXPECT_EQ(departmentOf("Library"), library);  // from the first room, whichever room lists it
    EXPECT_EQ(departmentOf(""), library);         // "-" alone: the first line with a dash
    EXPECT_EQ(departmentOf("Post Office"), (Lines{"mail=Read and send your letters"}));
}

// Each case loads the room "Room". An offer is taken from column 13 wherever "offers:" stands: in
// "  -One   offers: both" the word starts in column 10, so column 13 is its "e" and the offer
// reads "ers: both". A department needs its dash in column 3. Only the first 200 columns of a line
// count, so +++ starting in column 198 ends the room and in column 199 doesn't.
TEST_F(RoomsTest, RoomGrammar) {
    std::string longName(45, 'N');
    // "offers: " fills columns 5 to 12, so the o's start in column 13; 59 of the 70 fit up to
    // column 71.
    std::string longOffer = at(5, "offers: " + std::string(70, 'o'));
    struct Case {
        const char* what;
        std::vector<std::string> sample;
        Lines expected;
    } cases[] = {
        {"no departments", {"Room", "+++"}, {}},
        {"no room header line", {"Other", "  -One", "+++"}, {}},
        {"room name only in a later room's line",
         {"  -One", "+++", "Room", "  -Two", "+++"},
         {"Two="}},
        {"no end-of-room line: on into the next room",
         {"Room", "  -One", "Next", "  -Two", "+++", "  -Three"},
         {"One=", "Two="}},
        {"no end-of-room line at all", {"Room", "  -One", "  -Two"}, {"One=", "Two="}},
        {"offers line before the first department",
         {"Room", "    offers: stray", "  -One", "+++"},
         {"One="}},
        {"the last offers line wins",
         {"Room", "  -One", "    offers: first", "    offers: second", "+++"},
         {"One=second"}},
        {"department and offers on one line",
         {"Room", "  -One   offers: both", "+++"},
         {"One   offers: both=ers: both"}},
        {"the end-of-room line passes both tests first",
         {"Room", "  -Last offers: +++", "  -No"},
         {"Last offers: +++=rs: +++"}},
        {"a dash in column 2 or 4 is no department",
         {"Room", " -No", "   -No", "  -", "+++"},
         {"="}},
        {"name and offer cut to columns 4-43 and 13-71",
         {"Room", "  -" + longName, longOffer, "+++"},
         {std::string(40, 'N') + "=" + std::string(59, 'o')}},
        {"\"+++\" in columns 198-200 counts",
         {"Room", "  -One", at(198, "+++"), "  -Two", "+++"},
         {"One="}},
        {"\"+++\" in columns 199-201 is cut away",
         {"Room", "  -One", at(199, "+++"), "  -Two", "+++"},
         {"One=", "Two="}},
        {"room name ending in column 200", {at(197, "Room"), "  -One", "+++"}, {"One="}},
        {"room name ending in column 201",
         {at(198, "Room"), "  -One", "+++", "Room", "  -Two", "+++"},
         {"Two="}},
    };
    for (const Case& c : cases) {
        writeFile("sample.txt", crlf(c.sample));
        EXPECT_EQ(roomOf("Room"), c.expected) << c.what;
    }
}

// A plain substring search finds an empty name in the first line it looks at, so the load has to
// treat this name as matching nothing.
TEST_F(RoomsTest, EmptyRoomNameFindsNoRoom) {
    writeFile("sample.txt", kSample);
    EXPECT_EQ(roomOf(""), Lines{});
    EXPECT_EQ(menu.roomName, "");
}

TEST_F(RoomsTest, RoomNameIsTheFirst40CharactersWithBlanks) {
    // A blank and 39 letters make exactly 40 characters. TAIL starts in column 41 of CURROOM.$$$
    // and must be dropped, or the header line would not match.
    std::string name = " " + std::string(39, 'r');
    writeFile("sample.txt", crlf({name + "  ", "  -One", "+++"}));
    EXPECT_EQ(roomOf(name + "TAIL"), Lines{"One="});
    EXPECT_EQ(menu.roomName, name);
}

TEST_F(RoomsTest, TwentyDepartmentsAtMost) {
    // 20 fills the slots exactly and 21 is one too many; both must give the same 20 entries.
    for (int count : {20, 21}) {
        std::vector<std::string> sample{"Room"};
        Lines expected;
        for (int k = 1; k <= count; ++k) {
            sample.push_back("  -D" + std::to_string(k));
            sample.push_back("    offers: O" + std::to_string(k));
            // Departments past the capacity are left out of the expected list, since the load
            // drops them and keeps the earlier ones.
            if (k <= kEntryCapacity)
                expected.push_back("D" + std::to_string(k) + "=O" + std::to_string(k));
        }
        sample.push_back("+++");
        writeFile("sample.txt", crlf(sample));
        EXPECT_EQ(roomOf("Room"), expected) << count;
    }
}

// A service word lying wholly within columns 25 to 30 starts a new entry, whose label begins at
// column 25. Other lines give the current entry its offer, from column 26. So "telnet" placed at
// column 26 reaches column 31 and becomes an offer, while "ftp x" at column 24 gives the offer "p
// x". An "offers:" line ends the entries.
TEST_F(RoomsTest, DepartmentGrammar) {
    // "telnet " takes 7 of the 60 characters kept, which leaves room for 53 of the 70 l's.
    std::string longLabel = at(25, "telnet " + std::string(70, 'l'));
    std::string longOffer = at(26, std::string(70, 'o'));
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // after the department line "  -Dept"
        Lines expected;
    } cases[] = {
        {"no service lines", {"    offers: x"}, {}},
        {"service line followed by service line and offers line",
         {at(25, "ftp a"), at(25, "ftp b"), "    offers: x"},
         {"ftp a=", "ftp b="}},
        {"the last continuation line wins",
         {at(25, "ftp a"), at(26, "one"), at(26, "two"), "    offers: x"},
         {"ftp a=two"}},
        {"continuation line before the first service line",
         {at(26, "stray"), at(25, "finger a"), "    offers: x"},
         {"finger a="}},
        {"Email in column 26 makes a service line",
         {at(25, "gopher"), at(26, "Email your friends"), "    offers: x"},
         {"gopher=", " Email your friends="}},
        {"a word inside columns 25-30 need not start at 25",
         {at(27, "mail x"), "    offers: x"},
         {"  mail x="}},
        {"a word reaching column 31 is no service word",
         {at(25, "ftp a"), at(26, "telnet x"), "    offers: x"},
         {"ftp a=telnet x"}},
        {"a word starting in column 24 is no service word",
         {at(25, "ftp a"), at(24, "ftp x"), "    offers: x"},
         {"ftp a=p x"}},
        {"label cut to columns 25-84, offer to 26-85",
         {longLabel, longOffer, "    offers: x"},
         {"telnet " + std::string(53, 'l') + "=" + std::string(60, 'o')}},
        {"no offers line: on to the end of the file",
         {at(25, "lynx a"), at(26, "x")},
         {"lynx a=x"}},
        {"\"offers:\" in columns 194-200 ends the entries",
         {at(25, "ftp a"), at(194, "offers:"), at(25, "ftp b")},
         {"ftp a="}},
        {"\"offers:\" in columns 195-201 is cut away",
         {at(25, "ftp a"), at(195, "offers:"), at(25, "ftp b")},
         {"ftp a=" + std::string(60, ' '), "ftp b="}},
    };
    for (const Case& c : cases) {
        // The department line stands alone, with no room header, because loadDepartment looks for
        // the name in the whole file and not in the current room.
        std::vector<std::string> sample{"  -Dept"};
        sample.insert(sample.end(), c.lines.begin(), c.lines.end());
        writeFile("sample.txt", crlf(sample));
        EXPECT_EQ(departmentOf("Dept"), c.expected) << c.what;
    }
}

// The search is for a dash and the name anywhere in a line, not just in department lines. Reading
// starts on the line after the match, so the "offers:" in the matching line doesn't end the
// entries.
TEST_F(RoomsTest, DepartmentComesFromTheFirstLineWithItsName) {
    writeFile("sample.txt",
              crlf({"Room A", "  -Other", at(25, "telnet other"), "    offers: ask at -Library",
                    "  -Guide", at(25, "gopher guide"), "    offers: g", "+++", "Room B",
                    "  -Library", at(25, "ftp b"), "    offers: x"}));
    // "-Library" first stands in Room A's offers line: the entries after it are taken.
    EXPECT_EQ(departmentOf("Library"), Lines{"gopher guide="});
    EXPECT_EQ(departmentOf("Other"), Lines{"telnet other="});
    // A name that isn't found gives no entries and no error, and inDepartment is still set.
    EXPECT_EQ(departmentOf("Missing"), Lines{});
}

// The same limit as for departments: the 21st service line, and the offer line after it, must
// neither add an entry nor change the 20th.
TEST_F(RoomsTest, TwentyEntriesAtMost) {
    for (int count : {20, 21}) {
        std::vector<std::string> sample{"  -Dept"};
        Lines expected;
        for (int k = 1; k <= count; ++k) {
            sample.push_back(at(25, "ftp " + std::to_string(k)));
            sample.push_back(at(26, "o" + std::to_string(k)));
            if (k <= kEntryCapacity)
                expected.push_back("ftp " + std::to_string(k) + "=o" + std::to_string(k));
        }
        sample.push_back("    offers: x");
        writeFile("sample.txt", crlf(sample));
        EXPECT_EQ(departmentOf("Dept"), expected) << count;
    }
}

// The label keeps the blanks of its line, "Post" and three more characters, and is used as the
// search name just as it stands.
TEST_F(RoomsTest, LabelWithTrailingBlanksFindsItsDepartmentAgain) {
    writeFile("CURROOM.$$$", crlf({"Room"}));
    writeFile("sample.txt", crlf({"Room", "  -Post Office", "    offers: q", "  -Post   ",
                                  at(25, "mail right"), "    offers: p", "+++"}));
    loadRoom();
    ASSERT_EQ(entries(), (Lines{"Post Office=q", "Post   =p"}));
    // Cut of its blanks, the name would find "-Post Office" first.
    EXPECT_EQ(departmentOf(menu.entries[2].label), Lines{"mail right="});
}

// The files change between loads, and each load must show the new contents. The last step changes
// only CURROOM.$$$, to a room that sample.txt lacks: the new name is kept and the old entries are
// gone.
TEST_F(RoomsTest, EveryLoadReadsTheFilesAgain) {
    writeFile("sample.txt", kSample);
    EXPECT_EQ(roomOf(" Harbour").size(), 1u);
    EXPECT_EQ(departmentOf("Library").size(), 2u);
    writeFile("sample.txt", crlf({" Harbour", "  -Moved", "    offers: m", "+++", "  -Library",
                                  at(25, "ftp new"), "    offers: n"}));
    EXPECT_EQ(departmentOf("Library"), Lines{"ftp new="});
    EXPECT_EQ(roomOf(" Harbour"), Lines{"Moved=m"});
    writeFile("CURROOM.$$$", crlf({"Elsewhere"}));
    loadRoom();
    EXPECT_EQ(menu.roomName, "Elsewhere");
    EXPECT_EQ(menu.entryCount, 0);
}

// loadRoom opens CURROOM.$$$ before sample.txt, so with both missing the message names
// CURROOM.$$$. The status 2 is the number in the message. sample.txt is never written in this
// test.
TEST_F(RoomsTest, MissingFilesEndTheProgram) {
    struct Case {
        const char* files;  // which of CURROOM.$$$ and sample.txt exist
        void (*body)();
        std::string message;
    } cases[] = {
        {"", [] { loadRoom(); }, "Runtime error 002 at openRead CURROOM.$$$.\n"},
        {"r", [] { loadRoom(); }, "Runtime error 002 at openRead sample.txt.\n"},
        {"r", [] { loadDepartment(); }, "Runtime error 002 at openRead sample.txt.\n"},
    };
    for (const Case& c : cases) {
        // Takes away the file a previous case may have written, so each case starts with neither
        // file.
        std::remove("CURROOM.$$$");
        if (std::string_view(c.files) == "r") writeFile("CURROOM.$$$", crlf({"Room"}));
        std::string output;
        EXPECT_EQ(runScripted("", c.body, &output), 2) << c.message;
        EXPECT_EQ(output, c.message);
    }
}

}  // namespace
