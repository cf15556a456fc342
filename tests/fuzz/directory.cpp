// The loaders of sample.txt, CURROOM.$$$ and READER.$$$ over arbitrary bytes
// and department names, each checked against a plain model of its loop: the
// line rules themselves are the grammar's.
//
// Input: [CURROOM.$$$ and READER.$$$ bytes] LF [deptName] LF [sample.txt bytes].
// One run loads the reader, the room, its use list, the department named by
// the input and the room's first department, as the menu would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "directory/grammar.h"
#include "directory/rooms.h"
#include "directory/topics.h"
#include "fuzzing.h"
#include "state.h"

namespace {

using fuzzing::check;
using fuzzing::cut;

struct ModelEntry {
    std::string_view label, offer;
};

std::vector<std::string_view> lines;  // of sample.txt, each cut to 200

std::string_view firstLine(std::string_view bytes, size_t width) {
    std::vector<std::string_view> all = fuzzing::modelLines(bytes);
    return all.empty() ? std::string_view{} : cut(all[0], width);
}

// The index of the first line from `from` on that holds `text`; lines.size()
// when none does.
size_t findLine(size_t from, std::string_view text) {
    while (from < lines.size() && !containsText(lines[from], text)) ++from;
    return from;
}

std::vector<ModelEntry> modelRoom(std::string_view room) {
    std::vector<ModelEntry> entries;
    bool taking = false;
    for (size_t i = findLine(0, room) + 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (isDepartmentLine(line)) {
            taking = entries.size() < kEntryCapacity;
            if (taking) entries.push_back({departmentName(line), {}});
        }
        if (taking && isOffersLine(line)) entries.back().offer = departmentOffer(line);
        if (isEndOfRoom(line)) break;
    }
    return entries;
}

std::vector<ModelEntry> modelDepartment(std::string_view name) {
    std::string search = "-" + std::string(name);
    std::vector<ModelEntry> entries;
    bool taking = false;
    for (size_t i = findLine(0, search) + 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (isOffersLine(line)) break;
        if (isServiceLine(line)) {
            taking = entries.size() < kEntryCapacity;
            if (taking) entries.push_back({serviceLabel(line), {}});
        } else if (taking) {
            entries.back().offer = continuationOffer(line);
        }
    }
    return entries;
}

// The topics and then the end line.
std::vector<std::string_view> modelUseList(std::string_view room) {
    std::vector<std::string_view> topics;
    size_t start = findLine(findLine(0, room) + 1, kUseListStart);
    for (size_t i = start + 1; i < lines.size(); ++i) {
        topics.push_back(cut(lines[i], kTopicWidth));
        if (isUseListEnd(lines[i])) return topics;
    }
    topics.push_back({});
    return topics;
}

void expectEntries(const std::vector<ModelEntry>& want, const char* what) {
    check(menu.entryCount == static_cast<int>(want.size()), what);
    for (size_t k = 0; k < want.size(); ++k) {
        check(menu.entries[k + 1].label == want[k].label, what);
        check(menu.entries[k + 1].offer == want[k].offer, what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterPrivateDirectory();
    // READER.$$$ reads the same bytes as CURROOM.$$$: one write serves both.
    fuzzing::writeBytes(kRoomFileName, "");
    if (symlink(kRoomFileName, kReaderFileName) != 0) fuzzing::fail("READER.$$$ link");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view roomFile = fuzzing::takeField(rest);
    std::string_view deptName = cut(fuzzing::takeField(rest), 60);
    std::string_view sample = rest;
    fuzzing::writeBytes(kRoomFileName, roomFile);
    fuzzing::writeBytes(kDirectoryFileName, sample);

    lines = fuzzing::modelLines(sample);
    for (std::string_view& line : lines) line = cut(line, 200);
    const int before = fuzzing::lowestFreeDescriptor();

    loadReader();
    check(menu.reader == firstLine(roomFile, 10), "reader is not the first line's start");

    menu.inDepartment = false;
    loadRoom();
    std::string_view room = firstLine(roomFile, 40);
    check(menu.roomName == room, "room name is not the first line's start");
    check(!menu.inDepartment, "loadRoom touched inDepartment");
    expectEntries(modelRoom(room), "room entries differ from the model");

    std::string firstDepartment(menu.entryCount > 0 ? menu.entries[1].label.view() : "");

    loadUseList();
    std::vector<std::string_view> topics = modelUseList(room);
    check(menu.topicCount >= 1 && menu.topicCount <= kTopicCapacity, "topicCount out of range");
    if (topics.size() < kTopicCapacity) {
        check(menu.topicCount == static_cast<int>(topics.size()), "use list length differs");
        for (size_t n = 0; n < topics.size(); ++n)
            check(topicLine(static_cast<int>(n) + 1) == topics[n], "use list line differs");
    }

    for (std::string_view name : {deptName, std::string_view(firstDepartment)}) {
        menu.deptName = name;
        loadDepartment();
        check(menu.inDepartment, "loadDepartment did not set inDepartment");
        expectEntries(modelDepartment(menu.deptName), "department entries differ from the model");
    }

    check(fuzzing::lowestFreeDescriptor() == before, "a loader left a file open");
    return 0;
}
