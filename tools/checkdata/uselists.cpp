/*
 * Tries each topic line of a use list as if ENTER had been pressed on it and reports the lines
 * that lead nowhere or to an empty list. checkUseList walks the lines, select turns a line into a
 * Selection by way of readTopicLine, and checkTopic sends that to the check for its kind. Listing
 * lines are opened with the menu's own loaders, which work on the shared `menu`, so its fields
 * have to be set before each load.
 */
#include "uselists.h"

#include "diagnostics.h"
#include "directory/topics.h"
#include "files.h"
#include "listings.h"
#include "state.h"

namespace checkdata {

// Reads no more of the line than kTopicWidth allows. The last field, the refused name, is filled
// only for TopicKind::None; a hierarchy puts its name, cut to 10 characters, in the prefix and
// leaves the target empty.
Selection select(std::string_view text) {
    TopicReading reading = readTopicLine(copyText(text, 1, kTopicWidth));
    std::string prefix(reading.prefix.view());
    switch (reading.kind) {
        case TopicKind::GroupListing:
            return {reading.kind, prefix, std::string(reading.filter.view()), {}};
        case TopicKind::Newsreader:
            return {reading.kind, prefix, std::string(reading.name), {}};
        case TopicKind::SubHierarchy:
            return {reading.kind, std::string(BoundedText<10>(reading.name).view()), {}, {}};
        case TopicKind::None:
            return {reading.kind, prefix, {}, std::string(reading.name)};
    }
    // Reached only by a kind outside the four cases.
    return {};
}

// Finds the character that spoils a refused name. Each one is tested behind an "a", so a failure
// is due to that character and not to its place. If all of them pass, the fault lies in how the
// name begins. Expects a name that is refused and not empty.
std::string whyNoGroupName(std::string_view name) {
    size_t at = 0;
    while (at < name.size() && isNewsgroupName(std::string{'a', name[at]})) ++at;
    if (at == name.size()) return format("it begins with %s", quote(name.substr(0, 1)).c_str());
    return format("it holds %s", quote(name.substr(at, 1)).c_str());
}

namespace {

// A refused name is explained first, since the form of such a line was understood. Otherwise the
// reason is found from the dots and asterisks.
void checkNothingChosen(int n, std::string_view l, const Selection& chosen) {
    if (!chosen.refused.empty()) {
        error(kSampleFile, n,
              format("the name %s is no newsgroup's name (%s): ENTER on the line hands "
                     "nothing off, since the launcher runs the hand-off as a command",
                     quote(chosen.refused).c_str(), whyNoGroupName(chosen.refused).c_str()));
        return;
    }
    std::string_view token = nameOf(l);
    // Looks at the whole line, while the order of dot and asterisk below is judged in the name
    // alone. In "comp.sys*" the dot is at 4 and the asterisk at 8, so the second message is
    // chosen.
    bool dotOrStar = l.find_first_of(".*") != std::string_view::npos;
    error(kSampleFile, n,
          format("ENTER on this topic line does nothing (%s): %s", quote(l).c_str(),
                 !dotOrStar ? "it holds no dot and no asterisk"
                 : token.find('*') != std::string_view::npos && token.find('.') < token.find('*')
                     ? "an asterisk after a dot opens nothing; write \"name* ...\" for a "
                       "hierarchy or \"name.part/ ...\" for a group listing"
                     : "the name ends with neither a blank nor \"/\""));
}

void checkNewsreaderChosen(int n, const Selection& chosen) {
    // The 1 is for the blank between program and group: "trn" and a group of 20 characters need
    // 24.
    if (chosen.target.size() + kReader.size() + 1 > kCommandWidth)
        warning(kSampleFile, n,
                format("the newsreader command for %s is cut to %d characters",
                       quote(chosen.target).c_str(), kCommandWidth));
    // A group outside the known hierarchies has no listing to be looked up in, so it passes
    // without a report.
    if (!isHierarchyName(chosen.prefix)) return;
    int file = listingFileOf(chosen.prefix);
    const Section* section = sectionNamed(chosen.prefix);
    // A missing file or section is passed over here, because the newsreader is started without the
    // listing.
    if (files[file].present && section != nullptr && !section->names.count(chosen.target))
        warning(kSampleFile, n,
                format("the group %s is not in section %s of %s", quote(chosen.target).c_str(),
                       chosen.prefix.c_str(), kFileNames[file]));
}

// The section a listing line opens, or nullptr after saying why there is none.
const Section* chosenSection(int n, const Selection& chosen, const std::string& what) {
    // The tests build on each other: only a known hierarchy name has a listing file, and only a
    // file that is present can have the section. The first failure is the one reported.
    if (!isHierarchyName(chosen.prefix)) {
        error(kSampleFile, n,
              format("%s: %s is none of the 18 hierarchy names (%.*s): the menu finds no "
                     "listing for it and shows an empty list",
                     what.c_str(), quote(chosen.prefix).c_str(),
                     static_cast<int>(hierarchyList().size()), hierarchyList().c_str()));
        return nullptr;
    }
    int file = listingFileOf(chosen.prefix);
    if (!files[file].present) {
        error(kSampleFile, n,
              format("%s: its listing %s is missing, and choosing the line ends the menu with "
                     "run-time error 2",
                     what.c_str(), kFileNames[file]));
        return nullptr;
    }
    const Section* section = sectionNamed(chosen.prefix);
    if (section == nullptr) {
        // A line that resembles the header is named in the message, so that a mistyped header is
        // not taken for a missing section.
        auto near = nearHeaders.find(chosen.prefix);
        error(kSampleFile, n,
              format("%s: %s has no section \"begin%s\"%s, so the menu shows an empty list",
                     what.c_str(), kFileNames[file], chosen.prefix.c_str(),
                     near == nearHeaders.end() ? ""
                                               : format(" (line %d only looks like its header)",
                                                        editorLine(file, near->second))
                                                     .c_str()));
    }
    return section;
}

// A hierarchy or group listing line, opened with the menu's own loaders.
void checkListingChosen(int n, const Selection& chosen) {
    bool whole = chosen.choice == TopicKind::SubHierarchy;
    std::string what = whole ? format("the hierarchy %s", quote(chosen.prefix).c_str())
                             : format("the group listing %s", quote(chosen.target).c_str());
    // Goes before the loaders, as choosing a line whose listing is missing would end in a run-time
    // error.
    const Section* section = chosenSection(n, chosen, what);
    if (section == nullptr) return;
    const char* listing = kFileNames[section->file];
    // The loaders take no arguments: they work from `menu` and leave their result in topicCount,
    // where 1 or less counts as empty.
    menu.prefix.assign(chosen.prefix);
    if (whole) {
        loadSubHierarchy();
        if (menu.topicCount <= 1)
            warning(kSampleFile, n,
                    format("%s: section \"begin%s\" of %s is empty, so the menu shows an empty "
                           "list",
                           what.c_str(), chosen.prefix.c_str(), listing));
        return;
    }
    // Recorded before the load, so the filter is kept for its section even when its listing proves
    // empty. Whole hierarchies have no filter and returned above.
    filters[section].insert(chosen.target);
    chosenFilters[section].insert(chosen.target);
    // The group listing's loader needs the filter here as well as the prefix set above.
    menu.command.assign(chosen.target);
    loadGroupListing();
    if (menu.topicCount <= 1)
        error(kSampleFile, n,
              format("%s is empty: no line of section \"begin%s\" in %s holds %s followed by "
                     "\".\" or a blank",
                     what.c_str(), chosen.prefix.c_str(), listing, quote(chosen.target).c_str()));
}

// Blank lines are counted too, since they take up a row in the menu.
void checkTopic(int n, std::string_view l) {
    ++counts.topics;
    if (isBlank(l)) {
        warning(kSampleFile, n, "empty topic line: the menu shows an empty row that does nothing");
        return;
    }
    Selection chosen = select(l);
    // Caught ahead of the switch: checkNothingChosen would report the same refused name without
    // mentioning the tab that caused it.
    if (nameOf(l).find('\t') != std::string_view::npos && !chosen.refused.empty()) {
        error(kSampleFile, n,
              format("tab after the name (%s): the menu's name runs on to the first blank, and "
                     "ENTER on the line hands nothing off, since %s is no newsgroup's name",
                     quote(l).c_str(), quote(chosen.refused).c_str()));
        return;
    }
    switch (chosen.choice) {
        case TopicKind::None:
            checkNothingChosen(n, l, chosen);
            return;
        case TopicKind::Newsreader:
            checkNewsreaderChosen(n, chosen);
            return;
        case TopicKind::GroupListing:
        case TopicKind::SubHierarchy:
            checkListingChosen(n, chosen);
            return;
    }
}

}  // namespace

// `room` may be nullptr, for a list that belongs to no room; it then gets no report for being
// empty.
void checkUseList(const UseList& use, const Room* room) {
    if (use.end == 0) {
        error(kSampleFile, use.begin,
              "use list without a line containing \"end.\": the menu lists on to the end of the "
              "file");
    }
    int last = use.end > 0 ? use.end - 1 : static_cast<int>(sample().size());
    for (int n = use.begin + 1; n <= last; ++n) checkTopic(n, sampleLine(n));
    if (use.end == 0) return;
    std::string_view endLine = sampleLine(use.end);
    // "end." counts anywhere in a line, even within a name such as "friend.misc". If the line
    // would have opened something, a topic is lost and this is an error; otherwise it is a
    // warning.
    if (trimmed(endLine) != kUseListEnd) {
        Selection chosen = select(copyText(endLine, 1, kTopicWidth));
        if (chosen.choice != TopicKind::None)
            error(kSampleFile, use.end,
                  format("this topic line contains \"end.\" (%s): the menu ends the use list "
                         "here and does not show the line",
                         quote(endLine).c_str()));
        else
            warning(kSampleFile, use.end,
                    format("the use list ends at the first line that contains \"end.\" (%s)",
                           quote(endLine).c_str()));
    } else if (use.end == use.begin + 1 && room != nullptr) {
        // Begin and end on neighbouring lines leave no topic between them.
        warning(kSampleFile, use.begin,
                format("room %s has an empty use list", roomLabel(*room).c_str()));
    }
}

}  // namespace checkdata
