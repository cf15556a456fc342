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
bool holdsGroupUnder(std::string_view line, std::string_view filter) {
    for (size_t at = line.find(filter); at != std::string_view::npos;
         at = line.find(filter, at + 1)) {
        size_t after = at + filter.size();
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
    std::string_view room = menu.roomName.view();
    if (readUntil(useListFile, line,
                  [room](std::string_view l) { return containsText(l, room); }) &&
        readUntil(useListFile, line,
                  [](std::string_view l) { return containsText(l, "beginuse"); })) {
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
            for (int i = 0; i < line.length; ++i)
                if (line.chars[i] == '\t') line.chars[i] = ' ';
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
        std::string_view filter = menu.command.view();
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
