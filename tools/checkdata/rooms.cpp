/*
 * The menu finds rooms and departments by searching the sample file for text, so the first line
 * that contains a name wins, whatever kind of line it is. The checks here compare that line with
 * the one the parsed `rooms` point to. Where they differ, they run the menu's own loaders and tell
 * what it would show. The loaders share the global `menu`, so results must be taken from it before
 * the next load. loadRoomNamed writes the room file into the current directory, so the scratch
 * directory must be in place first.
 */
#include "rooms.h"

#include <set>
#include <string>

#include "diagnostics.h"
#include "directory/grammar.h"
#include "directory/rooms.h"
#include "directory/topics.h"
#include "linefile.h"
#include "sample.h"
#include "state.h"

namespace checkdata {

// Line numbers count from 1, which leaves 0 free to mean that no line matches.
int firstContaining(std::string_view text, int fromLine) {
    for (int n = fromLine; n <= static_cast<int>(sample().size()); ++n)
        if (containsText(sampleLine(n), text)) return n;
    return 0;
}

namespace {

LineFile roomFile;

// Runs loadRoom for `name` as CURROOM.$$$ would give it.
void loadRoomNamed(std::string_view name) {
    // loadRoom takes the name from the file, not from an argument, so the file must be written and
    // closed before the call. Each call overwrites the one before.
    openWrite(roomFile, kRoomFileName);
    writeLine(roomFile, name);
    closeFile(roomFile);
    loadRoom();
}

const Room* roomWithHeader(int n) {
    for (const Room& room : rooms)
        if (room.header == n) return &room;
    return nullptr;
}

// The room a use list that starts at line `n` belongs to.
const Room* roomOfUseList(int n) {
    for (const Room& room : rooms)
        if (room.use.begin == n) return &room;
    return nullptr;
}

// Reads what the last load left in `menu`, whose entries count from 1. Five departments give the
// first three names and then "...".
std::string departmentNames() {
    std::string out;
    for (int k = 1; k <= menu.entryCount && k <= 3; ++k) {
        if (k > 1) out += ", ";
        out += quote(trimmedBack(menu.entries[k].label.view()), 30);
    }
    if (menu.entryCount > 3) out += ", ...";
    return out;
}

// What the menu shows for a room of this name, as loadRoom and loadUseList
// give it.
std::string menuShows(std::string_view name) {
    loadRoomNamed(name);
    // The count and the names are copied out before loadUseList works on the same `menu`.
    int departments = menu.entryCount;
    std::string names = departmentNames();
    // loadUseList is called with the room's name set in `menu`, as in checkRooms. One is taken off
    // topicCount for the message, so a count of 6 reads as 5 topics.
    menu.roomName.assign(name);
    loadUseList();
    return format("%s%s%s and %s", plural(departments, "department").c_str(),
                  departments > 0 ? " (" : "", departments > 0 ? (names + ")").c_str() : "",
                  plural(menu.topicCount - 1, "topic").c_str());
}

}  // namespace

void checkRooms() {
    for (const Room& room : rooms) {
        if (room.header == 0) continue;
        ++counts.rooms;
        int first = firstContaining(room.name);
        if (first != room.header) {
            error(kSampleFile, room.header,
                  format("the room name %s occurs in line %d before its header (%s): the menu "
                         "takes line %d as the room's header and shows %s",
                         roomLabel(room).c_str(), editorLine(kSampleFile, first),
                         quote(trimmed(sampleLine(first))).c_str(), editorLine(kSampleFile, first),
                         menuShows(room.name).c_str()));
            // The remaining checks concern what follows the room's own header, which the menu does
            // not reach in this case.
            continue;
        }
        // A room that stops at the next room's header is not reported here. A missing "+++" line
        // takes precedence over an empty department list, so a room gets one of the two findings
        // at most.
        if (room.endLine == 0 && room.endsAtNextRoom == 0)
            error(kSampleFile, room.header,
                  format("room %s has no \"+++\" line: the menu lists departments on to the end "
                         "of the file",
                         roomLabel(room).c_str()));
        else if (room.blocks.empty())
            warning(kSampleFile, room.header,
                    format("room %s has no department lines: the menu shows an empty department "
                           "list",
                           roomLabel(room).c_str()));

        if (room.use.begin == 0) {
            menu.roomName.assign(room.name);
            loadUseList();
            // The search starts on the line after the header and does not stop at the next room,
            // which is how another room's use list can turn up. `owner` stays null if the list
            // found belongs to no room.
            int next = firstContaining(kUseListStart, room.header + 1);
            const Room* owner = next > 0 ? roomOfUseList(next) : nullptr;
            error(kSampleFile, room.header,
                  next == 0 ? format("room %s has no use list (no \"beginuse\" line after it): "
                                     "the menu shows an empty topic list",
                                     roomLabel(room).c_str())
                            : format("room %s has no use list of its own: the menu shows the "
                                     "next one in the file (line %d%s%s, %s)",
                                     roomLabel(room).c_str(), editorLine(kSampleFile, next),
                                     owner != nullptr ? ", room " : "",
                                     owner != nullptr ? roomLabel(*owner).c_str() : "",
                                     plural(menu.topicCount - 1, "topic").c_str()));
        }
    }
    for (const UseList& use : strayUseLists)
        error(kSampleFile, use.begin,
              "use list of no room: a room shows the first \"beginuse\" after its header, and "
              "no room has this one first, so the menu never shows it");
}

void checkCurrentRoom() {
    const DataFile& data = files[kRoomFile];
    if (!data.present) return;
    // An empty first line is settled here, before the name is used in a search.
    if (data.lines.empty() || data.lines[0].text.empty()) {
        error(kRoomFile, 1,
              "empty room name: no line contains it, so the menu shows no departments and an "
              "empty topic list");
        return;
    }
    std::string name(copyText(data.lines[0].text, 1, 40));
    // The test needs the length of the whole line, because `name` has already been cut to 40
    // characters.
    if (data.lines[0].length > 40)
        warning(kRoomFile, 1,
                format("room name longer than 40 characters: the menu uses the first 40, %s",
                       quote(name).c_str()));
    // Without a sample file that splits into proper lines there is nothing to search for the name.
    if (!files[kSampleFile].present || files[kSampleFile].lfOnly) return;
    int first = firstContaining(name);
    if (first == 0) {
        error(kRoomFile, 1,
              format("no line of sample.txt contains the room name %s: the menu shows no "
                     "departments and an empty topic list",
                     quote(name).c_str()));
    } else if (roomWithHeader(first) == nullptr) {
        error(kRoomFile, 1,
              format("the first line of sample.txt that contains the room name %s is line %d "
                     "(%s), which is no room header: the menu takes it as one and shows %s",
                     quote(name).c_str(), editorLine(kSampleFile, first),
                     quote(trimmed(sampleLine(first))).c_str(), menuShows(name).c_str()));
    }
}

// For each name it compares three lines: the one where the block stands, the first block of that
// name (`defining`), and the first line that contains the search text (`found`). Opening the
// department works as written only if the last two are the same. It replaces the contents of
// `menu` for each name it tries.
void checkDepartments() {
    // Every department name a room lists, in the order of the file.
    std::set<std::string> done;
    for (const Room& room : rooms) {
        if (room.header == 0) continue;
        for (size_t b = 0; b < room.blocks.size() && b < kEntryCapacity; ++b) {
            const Block& block = room.blocks[b];
            // Names are told apart with their trailing blanks here, since the blanks are part of
            // the search: "Games" and "Games " can lead to different lines and are checked
            // separately.
            if (!done.insert(block.name).second) continue;
            if (isBlank(block.name)) continue;
            std::string search = "-" + block.name;
            int found = firstContaining(search);
            // The block the name's entries should come from: the first one of
            // that name in the file.
            const Block* defining = nullptr;
            // Trailing blanks are ignored in this comparison, so both spellings share one first
            // block. The loop meets `block` itself at the latest, so `defining` is not null
            // afterwards.
            for (const Room& r : rooms)
                for (const Block& other : r.blocks)
                    if (defining == nullptr && trimmedBack(other.name) == trimmedBack(block.name))
                        defining = &other;
            menu.deptName.assign(block.name);
            loadDepartment();
            int entries = menu.entryCount;
            if (found > defining->line) {
                error(kSampleFile, block.line,
                      format("the menu opens department %s by searching for %s, blanks "
                             "included, which its first block (line %d) does not contain: it "
                             "lists the %s after line %d instead",
                             quote(trimmedBack(block.name)).c_str(), quote(search).c_str(),
                             editorLine(kSampleFile, defining->line),
                             plural(entries, "entry").c_str(), editorLine(kSampleFile, found)));
                continue;
            }
            // What is left is a match before the first block, for example "-Mail" found in an
            // earlier line "-Mailing lists". The finding goes to that earlier line, as it is the
            // one that gets in the way.
            if (found != defining->line) {
                std::string_view foundLine = sampleLine(found);
                std::string what =
                    isDepartmentLine(foundLine)
                        ? "department " + quote(trimmedBack(departmentName(foundLine)))
                        : excerpt(foundLine);
                error(kSampleFile, found,
                      format("%s here (%s) comes before department %s's first department line "
                             "(line %d): opening %s lists the %s after this line",
                             quote(search).c_str(), what.c_str(),
                             quote(trimmedBack(block.name)).c_str(),
                             editorLine(kSampleFile, defining->line),
                             quote(trimmedBack(block.name)).c_str(),
                             plural(entries, "entry").c_str()));
                continue;
            }
            // From here on the menu does open the first block, so its own contents can be judged.
            if (entries == 0 && !defining->insideEntries && !defining->misindented)
                error(kSampleFile, defining->line,
                      format("department %s has no service lines in its first block: opening it "
                             "shows an empty list",
                             quote(trimmedBack(block.name)).c_str()));
            if (defining->twentyFirst > 0)
                error(kSampleFile, defining->twentyFirst,
                      format("service line %d of department %s: the menu lists 20 entries and "
                             "drops this one and every one after it",
                             kEntryCapacity + 1, quote(trimmedBack(block.name)).c_str()));
        }
    }
    // Entries written again in a later block of the same name are never listed.
    std::set<std::string> seen;
    for (const Room& room : rooms)
        for (const Block& block : room.blocks) {
            std::string name(trimmedBack(block.name));
            // The names are compared without trailing blanks. The first block of a name only
            // enters it in `seen`; each later one is reported at its first service line, and one
            // without service lines hides nothing and is passed over.
            if (!seen.insert(name).second && block.services > 0)
                error(kSampleFile, block.firstService,
                      format("department %s has service lines again here: the menu takes its "
                             "entries from its first block in the file, so these are never "
                             "listed",
                             quote(name).c_str()));
        }
    for (const Room& room : rooms)
        for (const Block& block : room.blocks) {
            // Counts the service lines of every block, including those in repeated blocks that the
            // menu never lists.
            counts.entries += block.services;
        }
}

}  // namespace checkdata
