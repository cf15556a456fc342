// The line grammar of the directory file sample.txt and the hierarchy
// listings: which line is which, and which columns of it become which text.
// Pure rules over one line (no file, no MenuState, no screen), written once
// for the loaders, topic selection, the tools and the fuzzers. Every match is
// case-sensitive; "contains" means anywhere in the line, and an empty text is
// contained in no line; lines are never trimmed.
#pragma once

#include <cstddef>
#include <string_view>

#include "boundedtext.h"
#include "directory/search.h"
#include "exchange.h"

// ---- The data files: read exactly, then ignoring case; the menu writes none ----

inline constexpr const char* kDirectoryFileName = "sample.txt";
inline constexpr std::string_view kListingNames[] = {"PART1", "PART2", "GEN1", "GEN2"};

// ---- Lines and columns ----

// Of a longer line only the first 200 characters count, for every match and
// every field.
inline constexpr int kWorkingLineWidth = 200;
using WorkingLine = BoundedText<kWorkingLineWidth>;

// Columns `from` to `to` (1-based, inclusive) as far as the line reaches;
// empty when the line ends before `from`.
inline std::string_view columns(std::string_view line, int from, int to) {
    return copyText(line, from, to - from + 1);
}

// ---- sample.txt ----

// A room's department line: "-" in column 3 (a shorter line is none). Its
// columns 4-43 are the department's name, trailing blanks included.
inline bool isDepartmentLine(std::string_view line) { return line.size() >= 3 && line[2] == '-'; }
inline std::string_view departmentName(std::string_view line) { return columns(line, 4, 43); }

// Contains "offers:": ends a department's entries; its columns 13-71 are the
// department's offer, whatever stands before column 13.
inline constexpr std::string_view kOffersWord = "offers:";
inline bool isOffersLine(std::string_view line) { return containsText(line, kOffersWord); }
inline std::string_view departmentOffer(std::string_view line) { return columns(line, 13, 71); }

// Contains "+++": ends a room's department list, even inside an entry line.
inline constexpr std::string_view kEndOfRoom = "+++";
inline bool isEndOfRoom(std::string_view line) { return containsText(line, kEndOfRoom); }

// Contains "beginuse": starts a room's use list (the first after its header).
inline constexpr std::string_view kUseListStart = "beginuse";
inline bool isUseListStart(std::string_view line) { return containsText(line, kUseListStart); }

// Contains "end." anywhere: ends a use list and is stored as its end line.
inline constexpr std::string_view kUseListEnd = "end.";
inline bool isUseListEnd(std::string_view line) { return containsText(line, kUseListEnd); }

// The six service words; the department pane's colours follow this order.
inline constexpr std::string_view kServiceWords[] = {"telnet", "gopher", "ftp",
                                                     "finger", "mail",   "lynx"};

// A service line has a service word wholly within columns 25-30; a word that
// starts in column 26 or later counts as well. Any other entry line is a
// continuation line.
inline std::string_view serviceField(std::string_view line) { return columns(line, 25, 30); }
inline bool isServiceLine(std::string_view line) {
    std::string_view field = serviceField(line);
    for (std::string_view word : kServiceWords)
        if (containsText(field, word)) return true;
    return false;
}

// The label of a service line's entry (the command it hands off) starts in
// column 25 whatever column its word starts in; a continuation line's offer
// starts one column further right.
inline std::string_view serviceLabel(std::string_view line) { return columns(line, 25, 84); }
inline std::string_view continuationOffer(std::string_view line) { return columns(line, 26, 85); }

// ---- The hierarchy listings ----

// The 18 top-level hierarchies and the listing that holds each one's section,
// in the order they are searched (exact names, case counting).
struct Hierarchy {
    std::string_view name;
    std::string_view listing;
};
inline constexpr Hierarchy kHierarchies[] = {
    {"alt", "PART1"},    {"bionet", "PART1"}, {"bit", "PART1"},  {"biz", "PART1"},
    {"clari", "PART2"},  {"gnu", "PART2"},    {"info", "PART2"}, {"k12", "PART2"},
    {"relcom", "PART2"}, {"hep", "PART2"},    {"ieee", "PART2"}, {"comp", "GEN1"},
    {"misc", "GEN1"},    {"news", "GEN1"},    {"rec", "GEN2"},   {"sci", "GEN2"},
    {"soc", "GEN2"},     {"talk", "GEN2"},
};
inline constexpr int kHierarchyCount = sizeof kHierarchies / sizeof kHierarchies[0];
static_assert(kHierarchyCount == 18);

// The listing that holds hierarchy `name`'s section; empty when `name` is none
// of the 18 (Comp and COMP are none).
inline std::string_view listingOf(std::string_view name) {
    for (const Hierarchy& hierarchy : kHierarchies)
        if (hierarchy.name == name) return hierarchy.listing;
    return {};
}

// A section header line equals "begin" and the hierarchy's name, nothing
// else: no blank between, none after, no capital.
inline constexpr std::string_view kSectionStart = "begin";
inline bool isSectionHeader(std::string_view line, std::string_view name) {
    return line.size() == kSectionStart.size() + name.size() && line.starts_with(kSectionStart) &&
           line.substr(kSectionStart.size()) == name;
}

// A section's end line equals "end.", exactly.
inline constexpr std::string_view kSectionEnd = "end.";
inline bool isSectionEnd(std::string_view line) { return line == kSectionEnd; }

// True when `line` holds the group filter followed by a dot or a blank,
// anywhere: the same as containing filter + "." or filter + " ", in one pass.
// A group named like the filter, every group below it, and any line whose
// description mentions such a name are under it; comp.textbooks is not under
// comp.text. An empty filter puts every line with a dot or a blank under it.
inline bool holdsGroupUnder(std::string_view line, const LineSearch& filter) {
    for (size_t at = findIn(filter, line); at != std::string_view::npos;
         at = findIn(filter, line, at + 1)) {
        size_t after = at + filter.text.size();
        if (after < line.size() && (line[after] == '.' || line[after] == ' ')) return true;
    }
    return false;
}
inline bool holdsGroupUnder(std::string_view line, std::string_view filter) {
    return holdsGroupUnder(line, startSearch(filter));
}

// The component of a group line: the characters after its first dot up to the
// next dot or blank or the line's end. Tabs are left out and end nothing.
// Empty for a line without a dot or with a dot or blank right after its first
// dot (the end line "end." among them).
WorkingLine nextComponent(std::string_view line);

// Follows "prefix.component/" on a directory line: 17 blanks, DIRECTORY, 11 blanks.
inline constexpr std::string_view kDirectoryFiller = "                 DIRECTORY           ";
static_assert(kDirectoryFiller.size() == 37);

// ---- Topic lines: what ENTER makes of one ----

// A newsgroup's name: ASCII letters, digits, "+", "-", "_" and dots, and a
// letter or digit first. Nothing else belongs in one: not a control
// character, not a quote, not a shell metacharacter; and a leading "-" would
// make the name an option to the newsreader.
constexpr bool isNewsgroupName(std::string_view name) {
    auto letterOrDigit = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    if (name.empty() || !letterOrDigit(name[0])) return false;
    for (char c : name)
        if (!letterOrDigit(c) && c != '.' && c != '+' && c != '-' && c != '_') return false;
    return true;
}

// The newsreader word of READER.$$$ as the start of a command line: a plain
// program name or path (ASCII letters, digits, "-", "_", ".", "+", "/"), not
// an option ("-" first), or empty. Anything else (a blank, ";", "|", "&",
// "$", a quote, a backquote, a control character) could make the shell run
// more than the newsreader, so such a word starts nothing.
constexpr bool isReaderWord(std::string_view word) {
    if (!word.empty() && word[0] == '-') return false;
    for (char c : word) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '+' || c == '/';
        if (!plain) return false;
    }
    return true;
}

enum class TopicKind {
    None,          // nothing happens
    GroupListing,  // the name ends in "/": the groups under `filter`
    Newsreader,    // a group's name and a blank: the newsreader on `name`
    SubHierarchy,  // a hierarchy name and "*": the hierarchy `name`
};

struct TopicReading {
    TopicKind kind = TopicKind::None;
    BoundedText<10> prefix;   // the line up to its first "." or "*" (without it), cut to 10
    BoundedText<60> filter;   // prefix, ".", then the name on to its "/", blank or "*";
                              // a blank that ends it is kept
    bool filterRead = false;  // the scan reached the filter (else `filter` is empty)
    std::string_view name;    // Newsreader: the line up to the blank; SubHierarchy:
                              // up to the "*"; into the line read. Also kept for
                              // None when the name before the blank is no
                              // newsgroup's (isNewsgroupName)
};

// Reads a topic line character by character as the news pane does: the
// prefix up to the first "." or "*", then from the position after it (the
// prefix's length + 1, which is not the stop when the prefix was cut) the
// filter up to "/", a blank or "*". "/" gives GroupListing; a blank after a
// non-"*" gives Newsreader; a "*" right before the stop gives SubHierarchy
// (so "comp* x" and "comp** x" do, "comp.ai* x" does not, and "comp*/ x"
// is a GroupListing with the filter "comp."). A scan that runs off the line's
// end gives None with what it had read so far, and so does a name before the
// blank that is no newsgroup's: the hand-off is run as a command.
TopicReading readTopicLine(std::string_view line);
