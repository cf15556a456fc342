/*
 * A listing is read line by line into `sections`, then each section's group lines are put through
 * the menu's own matching functions. scanListing classifies a line and hands it to the reader for
 * inside or outside a section; a header met inside a section goes through both. checkSection then
 * collects the sub-hierarchies that get a listing of their own into `filters`, and checkFilters
 * tests the lines against them. The filter maps are keyed by a section's address, so the listings
 * must all be scanned before the first checkSection: a growing `sections` moves its elements.
 */
#include "listings.h"

#include <algorithm>
#include <cctype>

#include "diagnostics.h"
#include "directory/grammar.h"
#include "files.h"
#include "state.h"
#include "uselists.h"

namespace checkdata {

std::vector<Section> sections;
std::map<std::string, int> nearHeaders;
std::map<const Section*, std::set<std::string>> filters;
std::map<const Section*, std::set<std::string>> chosenFilters;

std::string hierarchyList() {
    std::string list;
    for (const Hierarchy& hierarchy : kHierarchies)
        list += (list.empty() ? "" : ", ") + std::string(hierarchy.name);
    return list;
}

// The loop relies on the four listings standing next to each other in FileId, from kPart1 to
// kGen2. A name that is no hierarchy has an empty listing, which equals none of the file names,
// and so gives -1.
int listingFileOf(std::string_view name) {
    std::string_view listing = listingOf(name);
    for (int f = kPart1; f <= kGen2; ++f)
        if (listing == kFileNames[f]) return f;
    return -1;
}

bool isHierarchyName(std::string_view name) { return !listingOf(name).empty(); }

// A name without a listing gives file -1, which no section has, so the result is nullptr. The
// pointer holds only until `sections` grows.
const Section* sectionNamed(std::string_view name) {
    int file = listingFileOf(name);
    for (const Section& s : sections)
        if (s.file == file && s.name == name) return &s;
    return nullptr;
}

// Only a blank ends the name, not a tab: "alt.test<tab>my group" gives "alt.test<tab>my". Without
// a blank the whole line is the name. The result is a view into `line`, which must outlive it.
std::string_view nameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

namespace {

std::string listingLine(int file, int n) {
    return files[file].lines[static_cast<size_t>(n - 1)].text;
}

// "Begin Alt" becomes "beginalt" and "END ." becomes "end.", so one comparison finds misspaced and
// miscased lines alike. The cast to unsigned char is needed because tolower is undefined for
// negative values.
std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The hierarchy a header-like line names once blanks and case are ignored,
// or empty.
std::string nearHeaderName(std::string_view l) {
    std::string squeeze = squeezed(l);
    if (!squeeze.starts_with(kSectionStart)) return {};
    std::string name = squeeze.substr(kSectionStart.size());
    return isHierarchyName(name) ? name : std::string();
}

}  // namespace

namespace {

// The reading of one listing in progress.
struct ListingReading {
    int file = 0;
    // Points into `sections`. Only readHeaderLine adds to that vector, and it sets this pointer
    // anew right after, so the pointer does not go stale during a scan. `open` and `skipping` are
    // never both set.
    Section* open = nullptr;  // the section being read
    bool skipping = false;    // in a section the menu never reads, or one without a header
    std::set<std::string> opened;
    int outsideFirst = 0, outsideLast = 0, outsideCount = 0;
};

// What a line of a listing is, or only looks like.
struct ListingLine {
    bool header;           // "begin" and one of the 18 names, exactly
    std::string nearName;  // the hierarchy a header-like line names, blanks and case aside
    bool otherHeader;      // "begin" and a word that is no hierarchy
    bool end;              // "end.", exactly
    bool nearEnd;          // "end." once blanks and case are ignored
};

// The kinds exclude each other, and an exact match goes before a near one. A word after "begin"
// counts as another header only if the line has no blank and no dot: "beginfoo" is one, while a
// group line like "beginners.help Questions" is not.
ListingLine classify(const std::string& l) {
    ListingLine line;
    line.header = l.starts_with(kSectionStart) &&
                  isHierarchyName(std::string_view(l).substr(kSectionStart.size()));
    line.nearName = line.header ? std::string() : nearHeaderName(l);
    line.otherHeader = !line.header && line.nearName.empty() && l.size() > kSectionStart.size() &&
                       l.starts_with(kSectionStart) && l.find(' ') == std::string::npos &&
                       l.find('.') == std::string::npos;
    line.end = isSectionEnd(l);
    line.nearEnd = !line.end && squeezed(l) == kSectionEnd;
    return line;
}

// Gives one warning for a run of stray lines, however long. Blank lines and stray end lines inside
// the run are not counted, so the count can be smaller than the span from first to last. It is
// called before each header-like line and at the end of the listing.
void flushOutside(ListingReading& reading) {
    int file = reading.file;
    if (reading.outsideCount == 1)
        warning(file, reading.outsideFirst, "line outside any section: the menu ignores it");
    else if (reading.outsideCount > 1)
        warning(file, reading.outsideFirst,
                format("%d lines outside any section (up to line %d): the menu ignores them",
                       reading.outsideCount, editorLine(file, reading.outsideLast)));
    reading.outsideCount = 0;
}

// Looks for exact end lines only, since the result tells where the menu really stops; 0 means
// there is none up to the end of the file.
int nextEnd(int file, int n) {
    const std::vector<Line>& lines = files[file].lines;
    for (int k = n + 1; k <= static_cast<int>(lines.size()); ++k)
        if (isSectionEnd(lines[static_cast<size_t>(k - 1)].text)) return k;
    return 0;
}

// A line inside a section (or one being skipped); true when it belongs there.
bool readSectionLine(ListingReading& reading, int n, const std::string& l,
                     const ListingLine& line) {
    int file = reading.file;
    if (line.end || line.nearEnd) {
        // The section is closed here even though the menu reads on, so the lines that follow are
        // judged as lying outside it and not as its groups. In a skipped section a near miss makes
        // no difference to the menu and stays unreported.
        if (line.nearEnd && reading.open != nullptr) {
            int real = nextEnd(file, n);
            error(file, n,
                  format("end line %s is not exactly \"end.\": the section does not end "
                         "here, and the menu reads on to %s",
                         quote(l).c_str(),
                         real > 0 ? format("line %d", editorLine(file, real)).c_str()
                                  : "the end of the file"));
        }
        if (reading.open != nullptr) reading.open->end = n;
        reading.open = nullptr;
        reading.skipping = false;
        return true;
    }
    if (!line.header && line.nearName.empty() && !line.otherHeader) {
        // Blank lines are kept as well; checkGroupLine reports them, and they count towards the
        // section's length.
        if (reading.open != nullptr) reading.open->groups.push_back(n);
        return true;
    }
    if (reading.open != nullptr)
        error(file, reading.open->header,
              format("section %s has no end line \"end.\" before the next section header "
                     "(line %d): the menu lists the lines after it as well",
                     quote("begin" + reading.open->name).c_str(), editorLine(file, n)));
    // Returning false lets scanListing pass the same line on to readOutsideLine, which needs both
    // states cleared to start the new section. `end` stays 0 in the section left open.
    reading.open = nullptr;
    reading.skipping = false;
    return false;
}

void readHeaderLine(ListingReading& reading, int n, const std::string& l) {
    int file = reading.file;
    std::string name = l.substr(kSectionStart.size());
    int assigned = listingFileOf(name);
    // This test comes before the name goes into `opened`, so `opened` holds only names that belong
    // to this listing and the duplicate message speaks of a section the menu does read.
    if (assigned != file) {
        warning(file, n,
                format("section %s in %s: the menu looks for %s in %s only and never "
                       "reads this section",
                       quote(l).c_str(), kFileNames[file], name.c_str(), kFileNames[assigned]));
        reading.skipping = true;
    } else if (!reading.opened.insert(name).second) {
        const Section* first = sectionNamed(name);
        error(file, n,
              format("second section %s (the first is line %d): the menu reads only "
                     "the first",
                     quote(l).c_str(), first ? editorLine(file, first->header) : 0));
        reading.skipping = true;
    } else {
        // The line number of the end is 0 until readSectionLine meets the end line. Adding a
        // section may move the others, so the address is taken only after the push.
        sections.push_back({name, file, n, 0, {}, {}});
        reading.open = &sections.back();
        ++counts.sections;
    }
}

// A line outside every section.
void readOutsideLine(ListingReading& reading, int n, const std::string& l,
                     const ListingLine& line) {
    int file = reading.file;
    if (line.header) {
        flushOutside(reading);
        readHeaderLine(reading, n, l);
    } else if (!line.nearName.empty()) {
        flushOutside(reading);
        error(file, n,
              format("section header %s is not exactly %s: the menu finds no section there",
                     quote(l).c_str(), quote("begin" + line.nearName).c_str()));
        // emplace keeps the first near miss of a name. One in the wrong listing is left out, since
        // even an exact header would not be found there.
        if (listingFileOf(line.nearName) == file) nearHeaders.emplace(line.nearName, n);
        // Skipping up to the next end line or header keeps the lines under the faulty header from
        // being reported again as lines outside any section.
        reading.skipping = true;
    } else if (line.otherHeader) {
        flushOutside(reading);
        warning(file, n,
                format("section %s names none of the 18 hierarchies (%.*s): the menu never "
                       "reads it",
                       quote(l).c_str(), static_cast<int>(hierarchyList().size()),
                       hierarchyList().c_str()));
        reading.skipping = true;
    } else if (!line.end && !line.nearEnd && !isBlank(l)) {
        if (reading.outsideCount++ == 0) reading.outsideFirst = n;
        reading.outsideLast = n;
    }
}

}  // namespace

// A listing ends either outside a section, where the last run of stray lines is still to be
// reported, or inside one, which then has no end line. A skipped section that runs to the end gets
// no finding for it.
void scanListing(int file) {
    const std::vector<Line>& lines = files[file].lines;
    ListingReading reading;
    reading.file = file;
    for (int n = 1; n <= static_cast<int>(lines.size()); ++n) {
        const std::string& l = lines[static_cast<size_t>(n - 1)].text;
        ListingLine line = classify(l);
        if ((reading.open != nullptr || reading.skipping) && readSectionLine(reading, n, l, line))
            continue;
        readOutsideLine(reading, n, l, line);
    }
    flushOutside(reading);
    if (reading.open != nullptr)
        error(file, reading.open->header,
              format("section %s has no end line \"end.\": the menu lists on to the end of the "
                     "file",
                     quote("begin" + reading.open->name).c_str()));
}

namespace {

// A group line: choosing it must start the newsreader on its group.
void checkGroupLine(Section& section, int n, const std::string& l) {
    int file = section.file;
    std::string prefixDot = section.name + ".";
    if (isBlank(l)) {
        warning(file, n, "blank line in a section: the menu shows it as an empty topic");
        return;
    }
    // The choice is tried on the line cut to the topic width, as the menu stores it, but `name`
    // comes from the uncut line. A name that does not survive the cut therefore shows up as a
    // difference further down.
    std::string stored(copyText(l, 1, kTopicWidth));
    std::string name(nameOf(l));
    size_t tab = name.find('\t');
    Selection chosen = select(stored);
    if (tab != std::string::npos) {
        error(file, n,
              format("tab between the group name and its description (%s): in a group "
                     "listing the menu does not see the name end there, and choosing the "
                     "group hands nothing off, since %s is no newsgroup's name",
                     quote(l).c_str(), quote(chosen.refused).c_str()));
        // From here on the name stops at the tab, so a tabbed and a proper line for the same group
        // count as a double.
        name = name.substr(0, tab);
    } else if (!chosen.refused.empty()) {
        error(file, n,
              format("group name %s is no newsgroup's name (%s): choosing it hands nothing "
                     "off, since the launcher runs the hand-off as a command",
                     quote(chosen.refused).c_str(), whyNoGroupName(chosen.refused).c_str()));
    } else if (l.find(' ') == std::string::npos) {
        error(file, n,
              format("group line without a blank after the name (%s): choosing it does "
                     "nothing, since the menu reads a group's name up to a blank",
                     quote(l).c_str()));
    } else if (chosen.choice != TopicKind::Newsreader || chosen.target != name) {
        error(file, n,
              format("group line %s: choosing it does not start the newsreader on %s",
                     quote(l).c_str(), quote(name).c_str()));
    } else if (l.compare(0, prefixDot.size(), prefixDot) != 0) {
        warning(file, n,
                format("group %s is not in the hierarchy %s: the listing of %s shows it",
                       quote(name).c_str(), section.name.c_str(), section.name.c_str()));
    } else if (kReader.size() + 1 + name.size() > kCommandWidth) {
        // The 1 in the test is the blank between the reader's name and the group's.
        reportHeld(
            file, editorLine(file, n), kLongCommand, Severity::Warning,
            "groups with names too long for the newsreader command",
            format("group name of %zu characters: the newsreader command \"%.*s "
                   "...\" is cut to %d characters, %s",
                   name.size(), static_cast<int>(kReader.size()), kReader.data(), kCommandWidth,
                   quote(std::string(kReader) + " " + name, kCommandWidth).c_str()));
    }
    if (!section.names.insert(name).second)
        warning(file, n,
                format("group %s is listed twice in section %s", quote(name).c_str(),
                       section.name.c_str()));
}

}  // namespace

// Neighbouring lines with the same component form a run. In section alt, components a, a, b, a
// give the filter "alt.a" from the first run of two, no filter for b, and an error at the last
// line, where a starts a second run. `reported` keeps it to one error per component.
void checkSection(Section& section) {
    int file = section.file;
    std::string prefixDot = section.name + ".";
    std::map<std::string, int> firstRun;  // component -> line where its first run starts
    std::set<std::string> reported;
    std::string previous;
    int runLength = 0;
    std::set<std::string>& sectionFilters = filters[&section];

    // Must run before `previous` changes, since it files the run under that component. A single
    // line gives no filter.
    auto endRun = [&]() {
        if (runLength >= 2) sectionFilters.insert(prefixDot + previous);
    };

    for (int n : section.groups) {
        std::string l = listingLine(file, n);
        ++counts.groups;
        // Only the copy for nextComponent has its tabs turned into blanks; checkGroupLine gets the
        // line as it stands, or it could not find the tab.
        std::string spaced = l;
        std::replace(spaced.begin(), spaced.end(), '\t', ' ');
        WorkingLine componentText = nextComponent(spaced);
        std::string component(componentText.view());
        // An empty component starts a new run each time, so a run of them never reaches two and
        // never becomes a filter.
        if (component.empty() || component != previous) {
            endRun();
            if (!component.empty()) {
                auto known = firstRun.find(component);
                if (known != firstRun.end() && reported.insert(component).second)
                    error(file, n,
                          format("group lines out of order: component %s comes again after %s "
                                 "(its first run begins at line %d): the sub-hierarchy listing "
                                 "of %s shows it as two entries",
                                 quote(component).c_str(), quote(previous).c_str(),
                                 editorLine(file, known->second), section.name.c_str()));
                else if (known == firstRun.end())
                    firstRun[component] = n;
            }
            previous = component;
            runLength = 1;
        } else {
            ++runLength;
        }

        checkGroupLine(section, n, l);
    }
    // The last run has no following line to close it, so it is closed here.
    endRun();
    if (static_cast<int>(section.groups.size()) > kTopicCapacity - 1)
        warning(file, section.header,
                format("section %s has %zu lines: the menu lists the first %d",
                       section.name.c_str(), section.groups.size(), kTopicCapacity - 1));
}

// Checks every group line against the group listings that should and
// should not show it.
void checkFilters(const Section& section) {
    const std::set<std::string>& set = filters[&section];
    const std::set<std::string>& chosen = chosenFilters[&section];
    if (set.empty()) return;
    int file = section.file;
    std::string prefixDot = section.name + ".";
    for (int n : section.groups) {
        std::string l = listingLine(file, n);
        std::string_view name = nameOf(l);
        if (name.find('\t') != std::string_view::npos || l.find(' ') == std::string::npos)
            continue;  // reported already
        // Listings the name lies under must take the line.
        for (size_t dot = name.find('.'); dot != std::string_view::npos;
             dot = name.find('.', dot + 1)) {
            // For "alt.binaries.pictures" this tries "alt" and then "alt.binaries", but not the
            // full name. Only parents in the section's filters are tested.
            std::string parent(name.substr(0, dot));
            if (set.count(parent) && !holdsGroupUnder(l, parent))
                error(file, n,
                      format("the group listing of %s does not take this line",
                             quote(parent).c_str()));
        }
        // Listings the description mentions take it too.
        std::set<std::string> mentioned;
        // The search starts at offset 1 to pass over the hierarchy at the start of the group's own
        // name.
        for (size_t p = l.find(prefixDot, 1); p != std::string::npos;
             p = l.find(prefixDot, p + 1)) {
            for (size_t q = p + prefixDot.size(); q <= l.size(); ++q) {
                if (q < l.size() && l[q] != '.' && l[q] != ' ') continue;
                if (q == l.size()) break;
                // In "alt.test see alt.binaries.misc now" the candidates are "alt.binaries" and
                // then "alt.binaries.misc", where the blank ends the mention.
                std::string candidate = l.substr(p, q - p);
                // A line that lies under the candidate belongs in that listing anyway. The dot
                // must follow directly, so "alt.binariesx" does not count as under "alt.binaries".
                bool under =
                    name == candidate || (name.size() > candidate.size() &&
                                          name.compare(0, candidate.size(), candidate) == 0 &&
                                          name[candidate.size()] == '.');
                if (chosen.count(candidate) && !under) mentioned.insert(candidate);
                if (l[q] == ' ') break;
            }
        }
        for (const std::string& filter : mentioned)
            reportHeld(file, editorLine(file, n), kMention, Severity::Warning,
                       "lines whose description mentions a group listing",
                       format("the description mentions %s: the group listing of %s shows "
                              "this line as well",
                              quote(filter).c_str(), filter.c_str()));
    }
}

}  // namespace checkdata
