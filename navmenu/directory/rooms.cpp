/*
 * Fills menu.entries from the directory file in one forward pass per load: find a header line,
 * then turn the lines after it into entries until an end line or the end of the file. Both loaders
 * write the same list, so each load replaces what the other left. The answer of startEntry decides
 * whether later offer lines still have an entry to go to.
 */
#include "directory/rooms.h"

#include <string_view>

#include "directory/scan.h"
#include "linefile.h"
#include "state.h"

namespace {

LineFile roomFile;
LineFile departmentFile;

// Starts the next entry; false when the list is full and the line is dropped.
bool startEntry(std::string_view label) {
    // Once the list is full the count stays put, so the callers must drop the offers too, or they
    // would overwrite the last entry's.
    if (menu.entryCount == kEntryCapacity) return false;
    Entry& entry = menu.entries[++menu.entryCount];
    entry.label.assign(label);
    entry.offer.clear();
    return true;
}

}  // namespace

void loadRoom() {
    openRead(roomFile, kRoomFileName);
    readLine(roomFile, menu.roomName);
    closeFile(roomFile);

    menu.entryCount = 0;
    openRead(roomFile, kDirectoryFileName);
    WorkingLine line;
    LineSearch header = startSearch(menu.roomName.view());
    if (readUntilContaining(roomFile, line, header)) {
        bool taking = false;  // the latest department line got an entry
        for (;;) {
            readLine(roomFile, line);
            if (endReached(roomFile)) break;
            if (isDepartmentLine(line)) taking = startEntry(departmentName(line));
            if (taking && isOffersLine(line))
                menu.entries[menu.entryCount].offer.assign(departmentOffer(line));
            if (isEndOfRoom(line)) break;
        }
    }
    closeFile(roomFile);
}

void loadDepartment() {
    menu.inDepartment = true;
    menu.entryCount = 0;
    openRead(departmentFile, kDirectoryFileName);
    WorkingLine line;
    // The search only points at this text, so it must be a named object that lives until the
    // reading ends, not a temporary.
    BoundedText<kEntryWidth + 1> own = joinText<kEntryWidth + 1>("-", menu.deptName);
    LineSearch search = startSearch(own.view());
    if (readUntilContaining(departmentFile, line, search)) {
        bool taking = false;  // the latest service line got an entry
        for (;;) {
            readLine(departmentFile, line);
            if (endReached(departmentFile)) break;
            // Tested before the service line, so a line that is both ends the list and starts no
            // entry.
            if (isOffersLine(line)) break;
            if (isServiceLine(line))
                taking = startEntry(serviceLabel(line));
            else if (taking)
                menu.entries[menu.entryCount].offer.assign(continuationOffer(line));
        }
    }
    closeFile(departmentFile);
}
