#include "directory/topics.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "console.h"
#include "core.h"
#include "directory/rooms.h"
#include "linefile.h"

namespace {

constexpr std::string_view kEndLine = "end.";

LineFile readerFile;
LineFile useListFile;
LineFile subHierarchyFile;
LineFile groupListingFile;

// Stores the next topic; false when only the end line still fits.
bool addTopic(std::string_view line) {
    if (menu.topicCount >= kTopicCapacity - 1) return false;
    menu.topics[++menu.topicCount].assign(line);
    return true;
}

void addEndLine(std::string_view line) { menu.topics[++menu.topicCount].assign(line); }

// Opens `menu.listingFile`; false, with nothing opened, when none was chosen.
bool openListing(LineFile& file) {
    if (menu.listingFile.empty()) return false;
    char name[decltype(menu.listingFile)::capacity + 1];
    std::memcpy(name, menu.listingFile.chars, static_cast<size_t>(menu.listingFile.length));
    name[menu.listingFile.length] = '\0';
    openRead(file, name);
    return true;
}

// Reads up to and including the line that equals "begin" + prefix.
bool findSection(LineFile& file, WorkingLine& line) {
    BoundedText<15> header = joinText<15>("begin", menu.prefix);
    std::string_view wanted = header.view();
    return readUntil(file, line, [wanted](std::string_view l) { return l == wanted; });
}

// True when `line` holds `filter` followed by a dot or a blank: the same as
// containing filter + "." or filter + " ", in one pass.
bool holdsGroupUnder(std::string_view line, const LineSearch& filter) {
    for (size_t at = findIn(filter, line); at != std::string_view::npos;
         at = findIn(filter, line, at + 1)) {
        size_t after = at + filter.text.size();
        if (after < line.size() && (line[after] == '.' || line[after] == ' ')) return true;
    }
    return false;
}

void storeDirectoryLine(BoundedText<kTopicWidth>& topic, std::string_view component) {
    topic.assign(menu.prefix);
    topic.append('.');
    topic.append(component);
    topic.append('/');
    topic.append(kDirectoryFiller);
}

}  // namespace

void loadReader() {
    openRead(readerFile, kReaderFileName);
    readLine(readerFile, menu.reader);
    closeFile(readerFile);
}

void loadUseList() {
    menu.topicCount = 0;
    openRead(useListFile, kDirectoryFileName);
    WorkingLine line;
    LineSearch header = startSearch(menu.roomName.view());
    LineSearch start = startSearch("beginuse");
    if (readUntilContaining(useListFile, line, header) &&
        readUntilContaining(useListFile, line, start)) {
        for (;;) {
            readLine(useListFile, line);
            if (endReached(useListFile)) break;
            if (containsText(line, kEndLine)) {
                addEndLine(line);
                closeFile(useListFile);
                return;
            }
            addTopic(line);
        }
    }
    addEndLine({});
    closeFile(useListFile);
}

void chooseListingFile() {
    for (const Hierarchy& hierarchy : kHierarchies) {
        if (menu.prefix == hierarchy.name) {
            menu.listingFile.assign(hierarchy.listing);
            return;
        }
    }
}

WorkingLine nextComponent(std::string_view line) {
    WorkingLine component;
    size_t dot = line.find('.');
    if (dot == std::string_view::npos) return component;
    for (size_t i = dot + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '.' || c == ' ') break;
        if (c != '\t') component.append(c);
    }
    return component;
}

void loadSubHierarchy() {
    setTextColor(15);
    setBackColor(0);
    menu.topicCount = 0;
    chooseListingFile();
    if (!openListing(subHierarchyFile)) {
        addEndLine({});
        return;
    }
    WorkingLine line;
    if (findSection(subHierarchyFile, line)) {
        WorkingLine previous;  // empty: an empty component merges with nothing
        enum { Dropped, Single, Merged } run = Dropped;
        for (;;) {
            readLine(subHierarchyFile, line);
            if (endReached(subHierarchyFile)) break;
            char* end = line.chars + line.length;
            for (char* tab = line.chars;
                 (tab = static_cast<char*>(
                      std::memchr(tab, '\t', static_cast<size_t>(end - tab)))) != nullptr;)
                *tab++ = ' ';
            if (line == kEndLine) {
                addEndLine(line);
                closeFile(subHierarchyFile);
                return;
            }
            WorkingLine component = nextComponent(line);
            if (!component.empty() && component == previous) {
                if (run == Single) storeDirectoryLine(menu.topics[menu.topicCount], component);
                if (run != Dropped) run = Merged;
            } else {
                previous.assign(component);
                run = addTopic(line) ? Single : Dropped;
            }
        }
    }
    addEndLine({});
    closeFile(subHierarchyFile);
}

void loadGroupListing() {
    menu.topicCount = 0;
    chooseListingFile();
    if (!openListing(groupListingFile)) {
        addEndLine({});
        return;
    }
    WorkingLine line;
    if (findSection(groupListingFile, line)) {
        LineSearch filter = startSearch(menu.command.view());
        for (;;) {
            readLine(groupListingFile, line);
            if (endReached(groupListingFile)) break;
            if (line == kEndLine) {
                addEndLine(line);
                closeFile(groupListingFile);
                return;
            }
            if (holdsGroupUnder(line, filter)) addTopic(line);
        }
    }
    addEndLine({});
    closeFile(groupListingFile);
}
