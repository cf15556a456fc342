/*
 * Checks the loaders that fill the menu's topic list from text files. The loaders take their input
 * from the global menu and from files, so each helper sets the menu fields, runs one loader and
 * returns a copy of the list for comparison. Tables of small files cover the grammar of room lists
 * and hierarchy sections; later tests cover the full list, rereading and absent files. The menu
 * keeps its values between calls within a test, and some tests depend on that, above all for the
 * listing file chosen last.
 */
#include "directory/topics.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console.h"
#include "core.h"
#include "examples.h"
#include "testing.h"

namespace {

using TopicsTest = TempDirTest;
using Lines = std::vector<std::string>;

// Lines 1 to topicCount: the topics and the end line.
Lines topics() {
    // Topics are numbered from 1. The strings are copies, so a later load does not change a result
    // already returned.
    Lines out;
    for (int n = 1; n <= menu.topicCount; ++n) out.emplace_back(menu.topics[n].view());
    return out;
}

// Loads the use list of one room. The name must be in the menu before the call, since the loader
// takes no argument, and it has to match the header line, including a leading blank as in "
// Harbour".
Lines useListOf(std::string_view room) {
    menu.roomName.assign(room);
    loadUseList();
    return topics();
}

// Loads one hierarchy, where neighbouring groups with the same second name component are merged
// into one directory line.
Lines subHierarchyOf(std::string_view prefix) {
    menu.prefix.assign(prefix);
    loadSubHierarchy();
    return topics();
}

// Loads the groups that match a filter. The prefix picks the file and section, and the filter,
// passed in menu.command, picks lines within it.
Lines groupListingOf(std::string_view prefix, std::string_view filter) {
    menu.prefix.assign(prefix);
    menu.command.assign(filter);
    loadGroupListing();
    return topics();
}

// The line expected where several groups were merged: the shared name, a slash and the filler.
std::string directoryLine(std::string_view name) {
    return std::string(name) + "/" + std::string(kDirectoryFiller);
}

const std::string kSample = exampleSample();

// A news section stands in front, so a search for the comp section has to pass another header and
// end line first.
const std::string kGen1 =
    crlf({"beginnews", "news.announce.newusers Read this first", "end."}) + exampleGen1();

TEST_F(TopicsTest, ReaderIsTheFirstTenCharactersOfTheFirstLine) {
    struct Case {
        std::string file;
        std::string reader;
    } cases[] = {
        {crlf({"trn"}), "trn"},
        {"rn", "rn"},
        {crlf({"123456789012", "second"}), "1234567890"},
        {"", ""},
    };
    for (const Case& c : cases) {
        writeFile("READER.$$$", c.file);
        // A leftover value shows that the empty file really clears the name instead of leaving it
        // untouched.
        menu.reader.assign("stale");
        loadReader();
        EXPECT_EQ(menu.reader, c.reader) << c.file;
    }
}

// Two rooms in one file give different lists, each closed by its own end line.
TEST_F(TopicsTest, ExampleUseLists) {
    writeFile("sample.txt", kSample);
    EXPECT_EQ(useListOf(" Town Square"),
              (Lines{"comp* ENTIRE LIST OF COMPUTER GROUPS", "comp.text/ Text processing",
                     "news.announce.newusers Read this first", "end."}));
    EXPECT_EQ(useListOf(" Harbour"), (Lines{"comp* ENTIRE LIST OF COMPUTER GROUPS", "end."}));
}

TEST_F(TopicsTest, UseListGrammar) {
    // Longer than the 100 characters a topic keeps, yet short enough to be read whole.
    std::string wide(150, 'w');
    // A line is searched for "end." in its first 200 characters, but only 100 are stored. After
    // 196 blanks the mark fills columns 197 to 200 and ends the list, though the stored line is
    // all blanks. One more blank pushes the dot to column 201, so loading goes on to the next
    // line. The mark also counts inside a word, as in "comp.legend.x". Where no list is found, the
    // result is a single empty line.
    struct Case {
        const char* what;
        Lines sample;
        Lines expected;
    } cases[] = {
        {"empty use list", {"Room", "beginuse", "end.", "x"}, {"end."}},
        {"\"end.\" anywhere ends it, even in a group name",
         {"Room", "beginuse", "comp.a x", "comp.legend.x Legends", "comp.b y"},
         {"comp.a x", "comp.legend.x Legends"}},
        {"a room without its own use list shows the next one",
         {"Room", "+++", "Next", "beginuse", "next.topic x", "end."},
         {"next.topic x", "end."}},
        {"lines are stored unchanged: tabs kept, cut to 100",
         {"Room", "beginuse", "comp.a\tTabbed", wide, "end. of list\t"},
         {"comp.a\tTabbed", std::string(100, 'w'), "end. of list\t"}},
        {"no room header line", {"Other", "beginuse", "a.b x", "end."}, {""}},
        {"no \"beginuse\" line", {"Room", "a.b x", "end."}, {""}},
        {"no end line: what was read and an empty end line",
         {"Room", "beginuse", "a.b x", "a.c y"},
         {"a.b x", "a.c y", ""}},
        {"\"end.\" in columns 197-200 counts",
         {"Room", "beginuse", std::string(196, ' ') + "end."},
         {std::string(100, ' ')}},
        {"\"end.\" in columns 198-201 is cut away",
         {"Room", "beginuse", std::string(197, ' ') + "end.", "end."},
         {std::string(100, ' '), "end."}},
    };
    for (const Case& c : cases) {
        writeFile("sample.txt", crlf(c.sample));
        EXPECT_EQ(useListOf("Room"), c.expected) << c.what;
    }
    EXPECT_EQ(useListOf(""), Lines{""}) << "an empty room name finds no room";
}

// Each case gives the file name before and after the choice. Names must match exactly, case
// included; an unknown one leaves the earlier choice in place. "Comp" starts from GEN2 for that
// reason, since a match with comp would have changed it to GEN1.
TEST_F(TopicsTest, ListingFileByExactHierarchyName) {
    struct Case {
        const char* prefix;
        const char* before;
        const char* after;
    } cases[] = {
        {"alt", "", "PART1"},      {"bionet", "", "PART1"}, {"bit", "", "PART1"},
        {"biz", "", "PART1"},      {"clari", "", "PART2"},  {"gnu", "", "PART2"},
        {"info", "", "PART2"},     {"k12", "", "PART2"},    {"relcom", "", "PART2"},
        {"hep", "", "PART2"},      {"ieee", "", "PART2"},   {"comp", "", "GEN1"},
        {"misc", "", "GEN1"},      {"news", "", "GEN1"},    {"rec", "", "GEN2"},
        {"sci", "", "GEN2"},       {"soc", "", "GEN2"},     {"talk", "", "GEN2"},
        {"Comp", "GEN2", "GEN2"},  {"COMP", "", ""},        {"comp ", "PART1", "PART1"},
        {"com", "PART1", "PART1"}, {"", "GEN1", "GEN1"},
    };
    for (const Case& c : cases) {
        menu.prefix.assign(c.prefix);
        menu.listingFile.assign(c.before);
        chooseListingFile();
        EXPECT_EQ(menu.listingFile, c.after) << c.prefix;
    }
}

// The component is the text between the first dot and the next dot or blank. It is empty if there
// is no dot or nothing stands between the two.
TEST_F(TopicsTest, ComponentOfALine) {
    struct Case {
        const char* line;
        const char* component;
    } cases[] = {
        {"comp.ai.games Programs that play games", "ai"},
        {"comp.security Keeping computers safe", "security"},
        {"comp.ai", "ai"},
        {"comp.a\tb.c", "ab"},  // a tab is left out and ends nothing
        {"end.", ""},
        {"no dot here", ""},
        {"comp. blank after the dot", ""},
        {"comp..double", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nextComponent(c.line), c.component) << c.line;
}

TEST_F(TopicsTest, ExampleListings) {
    writeFile("GEN1", kGen1);
    // Colours other than the 15 and 0 expected below, so the checks prove that loading the
    // sub-hierarchy sets them.
    setTextColor(4);
    setBackColor(1);
    EXPECT_EQ(subHierarchyOf("comp"),
              (Lines{directoryLine("comp.ai"), "comp.security Keeping computers safe",
                     directoryLine("comp.text"), "end."}));
    EXPECT_EQ(screen.fore, 15);
    EXPECT_EQ(screen.back, 0);
    // The groups that the sub-hierarchy showed as one directory line appear here one by one.
    EXPECT_EQ(groupListingOf("comp", "comp.text"),
              (Lines{"comp.text Text processing", "comp.text.misc Other text topics", "end."}));
    EXPECT_EQ(groupListingOf("comp", "comp.ai"),
              (Lines{"comp.ai Artificial intelligence", "comp.ai.games Programs that play games",
                     "end."}));
}

TEST_F(TopicsTest, SectionGrammar) {
    // With "comp." in front this passes 100 characters, so the slash and filler of the directory
    // line are cut off too.
    std::string longPart(120, 'p');
    // Both loaders read the same section, with a result listed for each. Only neighbours merge:
    // comp.a.x and comp.a.y become one directory line, while comp.a.z after comp.b keeps its own.
    // The filter may stand anywhere in the line if a dot or blank follows, so "see comp.text for
    // more" matches and "see comp.text" does not. Unlike in a use list, the end line must be
    // exactly "end.". In the last case 7 + 186 + 7 characters put the filter's dot in column 200,
    // where it still counts.
    struct Case {
        const char* what;
        Lines gen1;
        const char* filter;
        Lines subHierarchy;
        Lines groups;
    } cases[] = {
        {"empty section", {"begincomp", "end."}, "comp.a", {"end."}, {"end."}},
        {"header lines that are not exactly begincomp",
         {"Begincomp", "comp.a 1", "end.", "begin comp", "comp.a 2", "end.", "begincomp ",
          "comp.a 3", "end.", "begincomp", "comp.a 4", "end."},
         "comp.a",
         {"comp.a 4", "end."},
         {"comp.a 4", "end."}},
        {"end lines that are not exactly end.",
         {"begincomp", "comp.a 1", "END.", "end. ", "comp.a.b 2", "end."},
         "comp.a",
         {"comp.a 1", "END.", "end. ", "comp.a.b 2", "end."},
         {"comp.a 1", "comp.a.b 2", "end."}},
        {"no section header line", {"beginmisc", "comp.a 1", "end."}, "comp.a", {""}, {""}},
        {"no end line: what was read and an empty end line",
         {"begincomp", "comp.a 1", "comp.b 2"},
         "comp.a",
         {"comp.a 1", "comp.b 2", ""},
         {"comp.a 1", ""}},
        {"the filter must be followed by a dot or a blank",
         {"begincomp", "comp.text 1", "comp.textbooks Books about text", "comp.text.misc 2",
          "comp.zz see comp.text for more", "comp.zz see comp.text", "end."},
         "comp.text",
         {"comp.text 1", "comp.textbooks Books about text", "comp.text.misc 2",
          directoryLine("comp.zz"), "end."},
         {"comp.text 1", "comp.text.misc 2", "comp.zz see comp.text for more", "end."}},
        {"tabs: blanks for the sub-hierarchy loader, kept by the group loader",
         {"begincomp", "comp.x.y\tTabbed", "comp.z\tz.w", "end."},
         "comp.x",
         {"comp.x.y Tabbed", "comp.z z.w", "end."},
         {"comp.x.y\tTabbed", "end."}},
        {"one component in two runs gives two lines",
         {"begincomp", "comp.a.x 1", "comp.a.y 2", "comp.b 3", "comp.a.z 4", "end."},
         "comp.b",
         {directoryLine("comp.a"), "comp.b 3", "comp.a.z 4", "end."},
         {"comp.b 3", "end."}},
        {"lines without a component are stored as they are, never merged",
         {"begincomp", "no dot", "no dot", "comp.", "comp. x", "", "", "comp.a 1", "end."},
         "comp.a",
         {"no dot", "no dot", "comp.", "comp. x", "", "", "comp.a 1", "end."},
         {"comp.a 1", "end."}},
        {"a directory line is cut to 100 characters",
         {"begincomp", "comp." + longPart + ".x", "comp." + longPart + ".y", "end."},
         "comp.q",
         {("comp." + longPart).substr(0, 100), "end."},
         {"end."}},
        {"the filter's dot in column 200 counts, in column 201 it is cut away",
         {"begincomp", "comp.q " + std::string(186, 'd') + "comp.a.",
          "comp.r " + std::string(187, 'd') + "comp.a.", "end."},
         "comp.a",
         {"comp.q " + std::string(93, 'd'), "comp.r " + std::string(93, 'd'), "end."},
         {"comp.q " + std::string(93, 'd'), "end."}},
    };
    for (const Case& c : cases) {
        // Replaces the file of the previous case, so nothing carries over from its section.
        writeFile("GEN1", crlf(c.gen1));
        EXPECT_EQ(subHierarchyOf("comp"), c.subHierarchy) << c.what;
        EXPECT_EQ(groupListingOf("comp", c.filter), c.groups) << c.what;
    }
}

TEST_F(TopicsTest, UnknownHierarchyName) {
    // With no earlier choice left, an unknown name cannot fall back on a listing file.
    menu.listingFile.clear();
    // No hierarchy chosen yet: no file is opened (none exists here).
    EXPECT_EQ(runScripted("", [] { subHierarchyOf("nosuch"); }), -1);
    // The list filled inside runScripted is still in the menu here. It holds just the empty end
    // line.
    EXPECT_EQ(topics(), Lines{""});
    EXPECT_EQ(runScripted("", [] { groupListingOf("nosuch", "nosuch.a"); }), -1);
    EXPECT_EQ(topics(), Lines{""});

    // Afterwards the listing chosen last is searched for the section.
    writeFile("GEN1", kGen1 + crlf({"beginComp", "Comp.a 1", "end."}));
    // Makes GEN1 the current listing. "Comp" is not a known hierarchy, but its section is then
    // found there because the header is spelled the same way.
    subHierarchyOf("comp");
    EXPECT_EQ(menu.listingFile, "GEN1");
    EXPECT_EQ(subHierarchyOf("Comp"), (Lines{"Comp.a 1", "end."}));
    // A section that does not exist gives the empty end line, and the choice of file stays as it
    // was.
    EXPECT_EQ(groupListingOf("nosuch", "nosuch.a"), Lines{""});
    EXPECT_EQ(menu.listingFile, "GEN1");
}

TEST_F(TopicsTest, ListingsLongerThanTheListKeepTheirEndLine) {
    Lines sample{"Room", "beginuse"};
    Lines gen1{"begincomp"};
    // Five groups more than the list has places. The last place is kept for the end line, so
    // capacity minus one groups remain and six are dropped. Every group has its own component, so
    // the sub-hierarchy loader merges none and all three loaders reach the same count.
    for (int n = 1; n <= kTopicCapacity + 5; ++n) {
        sample.push_back("comp.g" + std::to_string(n) + " x");
        gen1.push_back("comp.g" + std::to_string(n) + " x");
    }
    sample.push_back("end.");
    gen1.push_back("end.");
    writeFile("sample.txt", crlf(sample));
    writeFile("GEN1", crlf(gen1));
    struct Case {
        const char* what;
        void (*load)();
    } cases[] = {
        {"use list", [] { useListOf("Room"); }},
        {"sub-hierarchy", [] { subHierarchyOf("comp"); }},
        {"group listing", [] { groupListingOf("comp", "comp"); }},
    };
    for (const Case& c : cases) {
        c.load();
        EXPECT_EQ(menu.topicCount, kTopicCapacity) << c.what;
        // The last group kept, in the place just before the end line.
        EXPECT_EQ(menu.topics[kTopicCapacity - 1], "comp.g31999 x") << c.what;
        EXPECT_EQ(menu.topics[kTopicCapacity], "end.") << c.what;
    }
}

TEST_F(TopicsTest, DroppedRunDoesNotMergeIntoTheLastKeptLine) {
    Lines gen1{"begincomp"};
    // Fills every place but the one for the end line, so the run added next finds no room.
    for (int n = 1; n <= kTopicCapacity - 1; ++n) gen1.push_back("comp.g" + std::to_string(n));
    // Two lines with one component, which would normally merge. The first is dropped, so the
    // second must not turn the last kept line, comp.g31999, into a directory line.
    gen1.insert(gen1.end(), {"comp.over.a", "comp.over.b", "end."});
    writeFile("GEN1", crlf(gen1));
    subHierarchyOf("comp");
    EXPECT_EQ(menu.topicCount, kTopicCapacity);
    EXPECT_EQ(menu.topics[kTopicCapacity - 1], "comp.g31999");
    EXPECT_EQ(menu.topics[kTopicCapacity], "end.");
}

TEST_F(TopicsTest, EveryLoadReadsTheFileAgain) {
    writeFile("sample.txt", kSample);
    writeFile("GEN1", kGen1);
    // These sizes include the end line.
    EXPECT_EQ(useListOf(" Harbour").size(), 2u);
    EXPECT_EQ(subHierarchyOf("comp").size(), 4u);
    EXPECT_EQ(groupListingOf("comp", "comp.ai").size(), 3u);
    // Both files change between two rounds of the same calls. The new contents must show up, which
    // a loader that kept its earlier text would fail.
    writeFile("sample.txt", crlf({" Harbour", "beginuse", "new.topic x", "end."}));
    writeFile("GEN1", crlf({"begincomp", "comp.ai.new x", "end."}));
    EXPECT_EQ(useListOf(" Harbour"), (Lines{"new.topic x", "end."}));
    EXPECT_EQ(subHierarchyOf("comp"), (Lines{"comp.ai.new x", "end."}));
    EXPECT_EQ(groupListingOf("comp", "comp.ai"), (Lines{"comp.ai.new x", "end."}));
}

// None of the files is written here, so each load stops at the opening of its file. The names in
// the messages also show which file each prefix leads to, such as PART2 for clari and GEN2 for
// rec.
TEST_F(TopicsTest, MissingFilesEndTheProgram) {
    struct Case {
        void (*body)();
        std::string message;
    } cases[] = {
        {[] { loadReader(); }, "Runtime error 002 at openRead READER.$$$.\n"},
        {[] { useListOf("Room"); }, "Runtime error 002 at openRead sample.txt.\n"},
        {[] { subHierarchyOf("alt"); }, "Runtime error 002 at openRead PART1.\n"},
        {[] { groupListingOf("clari", "clari.x"); }, "Runtime error 002 at openRead PART2.\n"},
        {[] { subHierarchyOf("rec"); }, "Runtime error 002 at openRead GEN2.\n"},
        {[] { groupListingOf("comp", "comp.x"); }, "Runtime error 002 at openRead GEN1.\n"},
    };
    for (const Case& c : cases) {
        std::string output;
        // The result 2 matches the error number in the message, and the output must hold that
        // message and nothing else.
        EXPECT_EQ(runScripted("", c.body, &output), 2) << c.message;
        EXPECT_EQ(output, c.message);
    }
}

}  // namespace
