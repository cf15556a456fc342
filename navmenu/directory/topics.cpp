/*
 * Builds the topic list that the news pane shows, and reads the reader's name. Each list loader
 * resets menu.topicCount, finds its start line, adds topics through addTopic and closes the list
 * with one addEndLine on every way out. The two hierarchy loaders also pick their file from
 * menu.prefix through chooseListingFile and share openListing and findSection. They depend on
 * menu.prefix, and loadGroupListing on menu.command as well, being set beforehand.
 */
#include "directory/topics.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "console.h"
#include "directory/scan.h"
#include "linefile.h"
#include "state.h"

namespace {

LineFile readerFile;
LineFile useListFile;
LineFile subHierarchyFile;
LineFile groupListingFile;

// Stores the next topic; false when only the end line still fits.
bool addTopic(std::string_view line) {
    // The last slot is kept for the end line: topics stop at number kTopicCapacity - 1, and the
    // end line can then still take number kTopicCapacity.
    if (menu.topicCount >= kTopicCapacity - 1) return false;
    menu.topics[++menu.topicCount].assign(line);
    return true;
}

// Makes no check of its own: it relies on the limit in addTopic and on being called once per load.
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

// Reads up to and including the section header line of `menu.prefix`.
bool findSection(LineFile& file, WorkingLine& line) {
    std::string_view name = menu.prefix.view();
    // The whole line must match, so LineSearch does not serve here: by containment, the prefix
    // "comp" would also stop at "begincomp.os".
    return readUntil(file, line, [name](std::string_view candidate) {
        return isSectionHeader(candidate, name);
    });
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
    LineSearch start = startSearch(kUseListStart);
    // Both searches read on through the same open file, so the second sees only lines after the
    // room's header line.
    if (readUntilContaining(useListFile, line, header) &&
        readUntilContaining(useListFile, line, start)) {
        for (;;) {
            readLine(useListFile, line);
            if (endReached(useListFile)) break;
            if (isUseListEnd(line)) {
                addEndLine(line);
                closeFile(useListFile);
                return;
            }
            // A full list does not stop the reading, because the end line further on must still be
            // found and stored.
            addTopic(line);
        }
    }
    addEndLine({});
    closeFile(useListFile);
}

void chooseListingFile() {
    std::string_view listing = listingOf(menu.prefix);
    if (!listing.empty()) menu.listingFile.assign(listing);
}

void loadSubHierarchy() {
    setTextColor(kWhite);
    setBackColor(kBlack);
    menu.topicCount = 0;
    chooseListingFile();
    if (!openListing(subHierarchyFile)) {
        addEndLine({});
        return;
    }
    WorkingLine line;
    if (findSection(subHierarchyFile, line)) {
        WorkingLine previous;  // empty: an empty component merges with nothing
        // What became of the current run's first line. Of three lines with component x, the first
        // is stored as it stands (Single), the second turns that topic into the directory line
        // (Merged), and the third changes nothing. Dropped means the first line found the list
        // full: the topic at topicCount then belongs to an earlier run and must not be
        // overwritten.
        enum { Dropped, Single, Merged } run = Dropped;
        for (;;) {
            readLine(subHierarchyFile, line);
            if (endReached(subHierarchyFile)) break;
            // Blanks replace the tabs in place before the line is tested or split. After a tab in
            // the last position the remaining length is 0, and memchr ends the loop with null.
            char* end = line.chars + line.length;
            for (char* tab = line.chars;
                 (tab = static_cast<char*>(
                      std::memchr(tab, '\t', static_cast<size_t>(end - tab)))) != nullptr;)
                *tab++ = ' ';
            if (isSectionEnd(line)) {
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
            if (isSectionEnd(line)) {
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
