// Odd data files: the menu loads what it can, shows it and keeps answering
// keys. Each row starts the menu on the example files with some replaced,
// presses its opening keys (ENTER on the first topic opens a listing), and
// then checks that PgDn, TAB and a command letter still act.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "core.h"
#include "examples.h"
#include "handoff/commandfile.h"
#include "testing.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string repeated(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// The first room of the example, up to and including its use list's end line.
std::string firstRoom() {
    // The 6 added is the length of "end." with its CR LF, so the cut keeps that line whole. The
    // example must contain the line, since npos plus 6 would wrap round to 5.
    std::string sample = exampleSample();
    return sample.substr(0, sample.find("end.\r\n") + 6);
}

// Erases the first match with its CR LF, so "beginuse" takes out 10 bytes. A line that isn't found
// leaves the text as it was, and the row would then run on the unchanged example.
std::string withoutLine(std::string text, const std::string& line) {
    size_t at = text.find(line + "\r\n");
    return at == std::string::npos ? text : text.erase(at, line.size() + 2);
}

// Drops two bytes without looking at them, so the text must end in CR LF.
std::string withoutFinalLineEnd(std::string text) { return text.substr(0, text.size() - 2); }

// Holds one department, so entryCount is 1 however long the use list is. With 40,000 topics, PgDn
// moves newsTop from 0 to 10 and row 2 shows news.group11.
std::string useListOf(int topics) {
    std::string sample = crlf({" Town Square", "  -Desk", "    offers: help", "+++", "beginuse"});
    for (int i = 1; i <= topics; ++i) sample += "news.group" + std::to_string(i) + " Group\r\n";
    return sample + "end.\r\n";
}

// The begincomp line is what the menu looks for when ENTER opens the first topic, comp*; without
// it the listing stays blank.
std::string sectionOf(int groups) {
    std::string listing = "begincomp\r\n";
    for (int i = 1; i <= groups; ++i) listing += "comp.g" + std::to_string(i) + " Group\r\n";
    return listing + "end.\r\n";
}

// Asked for 25, the menu keeps 20 entries. PgDn in the department pane then moves deptTop to 10,
// which puts Dept 11 on row 15.
std::string departments(int count) {
    std::string sample = " Town Square\r\n";
    for (int i = 1; i <= count; ++i) {
        std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        sample += crlf({"  -Dept " + number, "    offers: Offer " + number});
    }
    return sample + crlf({"+++", "beginuse", "news.answers Answers", "end."});
}

// 40 characters, the last three blanks; CURROOM.$$$ adds more after them.
const std::string kLongRoom = " Lighthouse Keepers' Cottage at the B   ";
// 41 is the 40 characters and the closing NUL. The literal is repeated because the size of a
// std::string constant can't be used in a static_assert.
static_assert(sizeof " Lighthouse Keepers' Cottage at the B   " == 41);

// The first header lacks the three final blanks, so a search for all 40 characters passes it by
// and stops at the line ending in "(the real one)".
std::string longRoomSample() {
    return crlf({
        " Lighthouse Keepers' Cottage at the B",  // the name without its blanks: not the room
        "  -Decoy",
        "    offers: wrong room",
        "+++",
        kLongRoom + "(the real one)",
        "  -Lamp Room",
        "    offers: the lamp",
        "+++",
        "beginuse",
        "news.answers Answers",
        "end.",
    });
}

// State expected in the global menu after the first run of a row. topicCount is one more than the
// topic lines read, so an empty use list gives 1 and a single line gives 2, until kTopicCapacity
// stops the load.
struct Counts {
    int entries;  // entryCount after the load
    int topics;   // topicCount
    int newsTop;  // after PgDn in the news pane
    int deptTop;  // after PgDn in the department pane
};

// Columns and rows count from 1. Blanks in the text are compared too, so trailing ones prove that
// nothing follows a name or that a line is empty.
struct Shown {
    int column, row;   // where the screen shows...
    std::string text;  // ...this
};

// Example files not named in a row stay in place, so a row lists just the files it makes odd. The
// open keys are pressed at the start of both runs.
struct Case {
    const char* name;
    Files files;       // replacing the example files
    std::string open;  // keys before the common ones
    Counts counts;
    Shown shown;
};

const std::string kBlanks = repeated(' ', 13);

// The table is built at run time because its contents come from the example files and from strings
// too long to write out.
std::vector<Case> oddCases() {
    const std::string gen1 = exampleGen1();
    // Each field is far longer than what is kept of it. The label is cut to 40 characters, so the
    // row expects "Library" and 33 of the x's.
    const std::string longLines = crlf({
        " Town Square" + repeated('x', 100000),
        "  -Library" + repeated('x', 100000),
        "    offers: Books" + repeated('y', 100000),
        "+++",
        "beginuse",
        "news.answers " + repeated('z', 100000),
        "end.",
    });
    // The lengths are given because a string built from a bare literal would end at its first NUL.
    // They count the NULs: " Town", NUL and "Square" make 12.
    const std::string nulBytes = crlf({
        std::string(" Town\0Square", 12),
        std::string("  -Li\0brary", 11),
        "    offers: x",
        "+++",
        "beginuse",
        std::string("news.ne\0ws Desc\0", 16),
        "end.",
    });
    std::string ctrlZ = exampleSample();
    // The Ctrl-Z lands between "comp.te" and "xt/". Just comp* and the shortened comp.te are left
    // of the use list, which gives a topicCount of 3.
    ctrlZ.insert(ctrlZ.find("comp.te") + 7, "\x1a");
    // With no +++ the room runs on past its department, yet the use list after it must still be
    // found: one entry and one topic line.
    const std::string noRoomEnd =
        crlf({" Town Square", "  -Library", "    offers: Books", "beginuse",
              "comp* ENTIRE LIST OF COMPUTER GROUPS", "end."});
    const Files noLineEnds = {{"sample.txt", withoutFinalLineEnd(firstRoom())},
                              {"CURROOM.$$$", " Town Square"},
                              {"READER.$$$", "trn"},
                              {"GEN1", withoutFinalLineEnd(gen1)}};
    // CURROOM.$$$ holds 45 characters here. Only the first 40, blanks included, are the room's
    // name, so EXTRA must not spoil the match.
    const Files longRoom = {{"sample.txt", longRoomSample()},
                            {"CURROOM.$$$", kLongRoom + "EXTRA\r\n"}};
    const int full = kTopicCapacity;

    // One case a row.
    // clang-format off
    return {
        {"lines of 100,000 characters",
         {{"sample.txt", longLines}, {"READER.$$$", "trn" + repeated('r', 100000)}}, "",
         {1, 2, 0, 0}, {8, 15, "Library" + repeated('x', 33)}},
        {"NUL bytes", {{"sample.txt", nulBytes}, {"CURROOM.$$$", std::string(" Town\0Square", 12)}},
         "", {1, 2, 0, 0}, {8, 2, std::string("news.ne\0ws ", 11)}},
        {"Ctrl-Z mid-file ends it there", {{"sample.txt", ctrlZ}}, "", {2, 3, 0, 0},
         {8, 3, "comp.te" + repeated(' ', 6)}},
        {"no final line end", noLineEnds, kEnter, {2, 4, 0, 0}, {8, 2, "comp.ai/"}},
        {"empty sample.txt", {{"sample.txt", ""}}, "", {0, 1, 0, 0}, {8, 2, kBlanks}},
        {"empty CURROOM.$$$", {{"CURROOM.$$$", ""}}, "", {0, 1, 0, 0}, {8, 2, kBlanks}},
        {"empty READER.$$$", {{"READER.$$$", ""}}, "", {2, 4, 0, 0}, {8, 2, "comp* "}},
        {"empty listing", {{"GEN1", ""}}, kEnter, {2, 1, 0, 0}, {8, 2, kBlanks}},
        {"no room header line", {{"CURROOM.$$$", " Nowhere\r\n"}}, "", {0, 1, 0, 0},
         {8, 15, kBlanks}},
        {"no end-of-room line", {{"sample.txt", noRoomEnd}}, "", {1, 2, 0, 0}, {8, 15, "Library"}},
        {"no beginuse line", {{"sample.txt", withoutLine(firstRoom(), "beginuse")}}, "",
         {2, 1, 0, 0}, {8, 2, kBlanks}},
        {"no end line after beginuse", {{"sample.txt", withoutLine(firstRoom(), "end.")}}, "",
         {2, 4, 0, 0}, {8, 4, "news.announce.newusers "}},
        {"no section header line", {{"GEN1", withoutLine(gen1, "begincomp")}}, kEnter,
         {2, 1, 0, 0}, {8, 2, kBlanks}},
        {"no section end line", {{"GEN1", withoutLine(gen1, "end.")}}, kEnter, {2, 4, 0, 0},
         {8, 4, "comp.text/"}},
        {"40-character room name with trailing blanks", longRoom, "", {1, 2, 0, 0},
         {53, 6, kLongRoom.substr(1, 25)}},
        {"25 departments", {{"sample.txt", departments(25)}}, "", {20, 2, 0, 10},
         {8, 15, "Dept 11"}},
        {"40,000 topics", {{"sample.txt", useListOf(40000)}}, "", {1, full, 10, 0},
         {8, 2, "news.group11 "}},
        {"40,000 groups in a listing", {{"GEN1", sectionOf(40000)}}, kEnter, {2, full, 10, 0},
         {8, 2, "comp.g11 "}},
    };
    // clang-format on
}

class OddDataTest : public TempDirTest {};

// The rows share one directory and one global menu, so each row puts its files back in order
// before it runs.
TEST_F(OddDataTest, MenuShowsWhatItHasAndKeepsAnsweringKeys) {
    for (const Case& c : oddCases()) {
        SCOPED_TRACE(c.name);
        // Writing the whole example set again undoes what the row before replaced.
        writeExampleFiles();
        for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
        // Without this, a command file left by the row before could satisfy the logout check at
        // the end.
        std::filesystem::remove(kCommandFileName);

        // The script holds no key that leaves the menu. Ending for want of input therefore shows
        // that the menu was still reading keys after both PgDn presses.
        EXPECT_EQ(runScripted(c.open + kPageDown + kTab + kPageDown, runMenu), kStatusInputEnded);
        EXPECT_EQ(menu.entryCount, c.counts.entries);
        EXPECT_EQ(menu.topicCount, c.counts.topics);
        EXPECT_EQ(menu.newsTop, c.counts.newsTop);
        EXPECT_EQ(menu.deptTop, c.counts.deptTop);
        EXPECT_TRUE(menu.deptFocus);
        const Shown& shown = c.shown;
        // The last column is included in the comparison: 13 characters from column 8 end at 8 + 13
        // - 1 = 20.
        int last = shown.column + static_cast<int>(shown.text.size()) - 1;
        EXPECT_EQ(cellsText(shown.column, last, shown.row), shown.text);

        // The second TAB brings the focus back from the departments to the news pane, so q is
        // tried after the focus has gone both ways.
        EXPECT_EQ(runScripted(c.open + kTab + kTab + "q", runMenu), 0);
        EXPECT_EQ(readFile(kCommandFileName), "logout\r\n");
    }
}

}  // namespace
