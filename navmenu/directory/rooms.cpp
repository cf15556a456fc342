#include "directory/rooms.h"

#include <string_view>

#include "core.h"
#include "directory/scan.h"
#include "linefile.h"

namespace {

constexpr std::string_view kServiceWords[] = {"telnet", "gopher", "ftp", "finger", "mail", "lynx"};

LineFile roomFile;
LineFile departmentFile;

bool isServiceLine(std::string_view line) {
    std::string_view field = columns(line, 25, 30);
    for (std::string_view word : kServiceWords)
        if (containsText(field, word)) return true;
    return false;
}

// Starts the next entry; false when the list is full and the line is dropped.
bool startEntry(std::string_view label) {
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
            std::string_view l = line.view();
            if (line.at(3) == '-') taking = startEntry(columns(l, 4, 43));
            if (taking && containsText(l, "offers:"))
                menu.entries[menu.entryCount].offer.assign(columns(l, 13, 71));
            if (containsText(l, "+++")) break;
        }
    }
    closeFile(roomFile);
}

void loadDepartment() {
    menu.inDepartment = true;
    menu.entryCount = 0;
    openRead(departmentFile, kDirectoryFileName);
    WorkingLine line;
    BoundedText<kEntryWidth + 1> own = joinText<kEntryWidth + 1>("-", menu.deptName);
    LineSearch search = startSearch(own.view());
    if (readUntilContaining(departmentFile, line, search)) {
        bool taking = false;  // the latest service line got an entry
        for (;;) {
            readLine(departmentFile, line);
            if (endReached(departmentFile)) break;
            std::string_view l = line.view();
            if (containsText(l, "offers:")) break;
            if (isServiceLine(l))
                taking = startEntry(columns(l, 25, 84));
            else if (taking)
                menu.entries[menu.entryCount].offer.assign(columns(l, 26, 85));
        }
    }
    closeFile(departmentFile);
}
