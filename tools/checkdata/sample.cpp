/*
 * Builds the model of sample.txt in one pass and reports on the way the lines that break its
 * layout. scanSample passes each line to scanRoomLine, which decides what it is, and a read
 * function then acts on that answer: it opens or closes a room, a department block or a use list,
 * or says what the menu makes of the line. The functions share `reading`, whose pointers reach
 * into growing vectors, so a block or list must be done with before its vector gets another
 * element.
 */
#include "sample.h"

#include "diagnostics.h"
#include "directory/roomlist.h"
#include "entries.h"
#include "state.h"

namespace checkdata {

// Grown by startRoom alone. The room being read is the last one, so code that uses rooms.back()
// relies on a startRoom before it.
std::vector<Room> rooms;
std::vector<UseList> strayUseLists;

std::string roomLabel(const Room& room) { return quote(room.name); }

namespace {

// The reading of sample.txt in progress: the rooms' rule (roomlist.h) and
// what the checker keeps beside it.
struct SampleReading {
    // scanRoomLine changes this with each line, so where a line stood has to be read from `part`
    // before that call.
    RoomScan scan;
    UseList* use = nullptr;  // the use list being read
    Block* block = nullptr;  // the department block being read
    // Carries one entry from its service line over its continuation lines; reset once the block's
    // entries are over.
    EntryState entry;
    std::vector<int> gapLines;  // plain lines after a room's blocks, not yet placed
} reading;

// Calls endEntry only while the block has no offers line, since readOffersLine has already ended
// the last entry when it has one. With no block open this only clears the state, so calling it
// again is harmless.
void closeBlock() {
    if (reading.block != nullptr && reading.block->firstOffers == 0) endEntry(reading.entry);
    reading.block = nullptr;
    reading.entry = {};
}

// Plain lines between blocks that no department line followed are ignored.
void flushGap(bool beforeDepartment) {
    std::vector<int>& gap = reading.gapLines;
    for (int k : gap)
        warning(kSampleFile, k,
                format("line between department blocks is ignored (%s)%s",
                       excerpt(sampleLine(k)).c_str(),
                       beforeDepartment && k == gap.back()
                           ? "; if it heads the next room, the \"+++\" line before it is "
                             "missing"
                           : ""));
    // Emptied so that a later call does not report the same lines again.
    gap.clear();
}

// A header of 0 makes a room without a name; its departments still need a room to belong to. The
// push may move the rooms already there, so a Room reference taken earlier is not to be used
// afterwards.
void startRoom(int header) {
    rooms.push_back({});
    rooms.back().header = header;
    if (header > 0) rooms.back().name.assign(copyText(sampleLine(header), 1, 40));
}

// Records the list with its end at 0, which stays so if the file runs out before an "end." line. A
// new room has to be started first, because rooms.back() is then the one that gets the list.
void startUseList(int n, const RoomStep& step) {
    switch (step.owner) {
        case UseListOwner::LatestRoom:
        case UseListOwner::NewRoom:
        case UseListOwner::ThisRoom:
            if (step.owner == UseListOwner::NewRoom) startRoom(step.roomHeader);
            rooms.back().use = {n, 0, step.insideRoom};
            reading.use = &rooms.back().use;
            break;
        case UseListOwner::NoRoom:
            strayUseLists.push_back({n, 0, step.insideRoom});
            reading.use = &strayUseLists.back();
            break;
    }
}

// The closing line is only recorded as the end. Lines of a list inside a room's part go through
// three independent tests, so one line can be reported more than once; lists elsewhere are passed
// over, as the room's loader does not meet them.
void readUseListLine(int n, std::string_view l, const RoomStep& step) {
    if (step.line == RoomLine::UseListEnd) {
        reading.use->end = n;
        reading.use = nullptr;
        return;
    }
    if (!step.insideRoom) return;
    if (isDepartmentLine(l))
        error(kSampleFile, n,
              format("use-list line inside the room's part has \"-\" in column 3 "
                     "(%s): the menu lists %s as a department of the room",
                     excerpt(l).c_str(), quote(departmentName(l)).c_str()));
    if (isOffersLine(l))
        error(kSampleFile, n,
              "use-list line inside the room's part contains \"offers:\": the menu "
              "takes it as the offer of the room's latest department");
    if (step.endsDepartments) {
        error(kSampleFile, n,
              "use-list line inside the room's part contains \"+++\": the menu "
              "ends the room's department list here");
        // readRoomEnd sets endLine only while it is 0, so the room keeps this earlier end even
        // when its own "+++" line follows.
        rooms.back().endLine = n;
    }
}

// Reports at most one thing for a line. Plain text passes without a word, because it may turn out
// to be the header of the room that a later line starts.
void readOutsideLine(int n, std::string_view l, const RoomStep& step) {
    if (step.line == RoomLine::StrayEnd)
        warning(kSampleFile, n,
                "\"+++\" outside any room (no room header line before it): the menu "
                "ignores it");
    else if (isOffersLine(l))
        error(kSampleFile, n,
              format("offers line outside any room (%s): the menu never shows it",
                     excerpt(l).c_str()));
    else if (isServiceLine(l))
        error(kSampleFile, n,
              format("service line outside any department (%s): the menu never "
                     "lists it",
                     excerpt(l, 25).c_str()));
}

// A room that starts at line `n`, a department or "+++" line.
void startRoomAt(int n, std::string_view l, const RoomStep& step) {
    // The simple case: no earlier room is left open. A roomHeader of 0 means that no header was
    // found, which is reported, and the room is made all the same.
    if (!step.previousUnended) {
        if (step.roomHeader == 0)
            error(kSampleFile, n,
                  format("department line with no room header line before it (%s): no "
                         "room lists the department %s",
                         excerpt(l).c_str(), quote(trimmedBack(departmentName(l))).c_str()));
        startRoom(step.roomHeader);
        return;
    }
    // After the room's blocks and its use list, the last plain line before a
    // department line heads the next room: the room before it lacks its "+++".
    int header = step.roomHeader;
    reading.gapLines.pop_back();
    flushGap(false);
    Room& before = rooms.back();
    error(kSampleFile, header,
          format("room header %s follows the departments of room %s with no \"+++\" "
                 "line between: the menu lists this room's departments under %s as well",
                 quote(copyText(sampleLine(header), 1, 40)).c_str(),
                 before.header > 0 ? roomLabel(before).c_str() : "(no header)",
                 before.header > 0 ? roomLabel(before).c_str() : "it"));
    // Has to come before startRoom, whose push can leave `before` dangling.
    before.endsAtNextRoom = header;
    startRoom(header);
}

// Opens a block for the line, closing the one before it. A block still without its offers line is
// reported first, while its name can be reached through the pointer.
void readDepartmentLine(int n, std::string_view l, Room& room) {
    Block* block = reading.block;
    std::string_view name = departmentName(l);
    if (block != nullptr && block->firstOffers == 0)
        error(kSampleFile, n,
              format("department line (\"-\" in column 3: %s) before department %s has "
                     "its offers line: the menu lists %s as a department of its own, "
                     "shows no offer for %s, and opening %s lists on through this block",
                     quote(l).c_str(), quote(trimmedBack(block->name)).c_str(),
                     quote(trimmedBack(name)).c_str(), quote(trimmedBack(block->name)).c_str(),
                     quote(trimmedBack(block->name)).c_str()));
    // Taken before closeBlock, which clears reading.block; the local pointer goes on aiming at the
    // old block until it is set anew below.
    bool insideEntries = block != nullptr && block->firstOffers == 0;
    // Must precede the push: it hands the old block's last entry to endEntry, and the push may
    // move the blocks and leave the old pointer dangling.
    closeBlock();
    room.blocks.push_back({});
    block = reading.block = &room.blocks.back();
    block->line = n;
    block->insideEntries = insideEntries;
    block->name.assign(name);
    ++counts.departments;
    if (isBlank(block->name))
        error(kSampleFile, n,
              "department line without a name: the menu lists an empty label, and "
              "opening it lists the lines after the file's first dash");
    else if (!isBlank(from(l, 44)))
        warning(kSampleFile, n,
                format("department name runs past column 43: the menu's name is %s "
                       "(columns 4 to 43), without %s",
                       quote(trimmedBack(block->name)).c_str(), quote(from(l, 44)).c_str()));
    // Tests for equality so that the room gets this report once, at the first department past the
    // capacity, and not again for each later one.
    if (static_cast<int>(room.blocks.size()) == kEntryCapacity + 1)
        error(kSampleFile, n,
              format("department %d of the room: the menu lists 20 departments and drops "
                     "this one and every one after it",
                     kEntryCapacity + 1));
}

// The first offers line ends the block's entries and fixes firstOffers; a later one is reported
// but does not replace it.
void readOffersLine(int n, std::string_view l, bool department) {
    Block* block = reading.block;
    if (block == nullptr) {
        error(kSampleFile, n,
              format("offers line before the room's first department line (%s): the "
                     "menu ignores it",
                     excerpt(l).c_str()));
        return;
    }
    // The line has just opened its own block in readDepartmentLine. Returning here leaves
    // firstOffers at 0, so the lines below it are still read as that block's entries.
    if (department) return;
    bool inEntries = block->firstOffers == 0;
    // Runs before firstOffers is set, since whether the line may be entry text depends on the
    // entries still being open.
    checkOffersColumn(n, l, block, inEntries && looksLikeEntryText(n, l));
    if (inEntries) {
        endEntry(reading.entry);
        reading.entry = {};
        block->firstOffers = n;
    } else if (!block->misplacedOffers) {
        warning(kSampleFile, n,
                format("second offers line of department %s (the first is line %d): "
                       "the menu shows this line's offer, and the entries end at "
                       "line %d",
                       quote(trimmedBack(block->name)).c_str(),
                       editorLine(kSampleFile, block->firstOffers),
                       editorLine(kSampleFile, block->firstOffers)));
    }
}

// "+++" in an entry's text: the menu's department list ends here, the room's
// part goes on to its own "+++" line.
void readEndInEntry(int n, std::string_view l, Room& room) {
    // The block must be open, as the message takes its name from here.
    const Block* block = reading.block;
    int total = static_cast<int>(sample().size());
    int dropped = 0;
    std::string names;
    // Looks ahead to the next "+++" line or the end of the file. The count goes up for each
    // department line, but only the first three are named: with five, the message gives the number
    // 5, three names and ", ...".
    for (int k = n + 1; k <= total && !isEndOfRoom(sampleLine(k)); ++k)
        if (isDepartmentLine(sampleLine(k)) && ++dropped <= 3)
            names +=
                (dropped > 1 ? ", " : "") + quote(trimmedBack(departmentName(sampleLine(k))), 30);
    error(kSampleFile, n,
          format("\"+++\" in an entry line of department %s (%s): the menu ends the "
                 "room's department list here, shows no offer for %s%s",
                 quote(trimmedBack(block->name)).c_str(), excerpt(l).c_str(),
                 quote(trimmedBack(block->name)).c_str(),
                 dropped == 0 ? ""
                              : format(" and drops the %s after it (%s%s)",
                                       plural(dropped, "department").c_str(), names.c_str(),
                                       dropped > 3 ? ", ..." : "")
                                    .c_str()));
    // Also tells readRoomEnd that the missing offer has been explained, so it does not report the
    // same block again.
    room.cutAt = n;
}

// Ends the room. A block without offers is reported at its department line, not at the "+++".
// `offers` matters for a line that is a department line too, since any other offers line has
// already set firstOffers.
void readRoomEnd(int n, bool offers, Room& room) {
    const Block* block = reading.block;
    if (block != nullptr && block->firstOffers == 0 && !offers && room.cutAt == 0) {
        int total = static_cast<int>(sample().size());
        int next = 0;
        for (int k = n + 1; k <= total && next == 0; ++k)
            if (isOffersLine(sampleLine(k))) next = k;
        error(kSampleFile, block->line,
              format("department %s has no offers line before the room's \"+++\" (line "
                     "%d): the menu shows no offer for it, and opening it lists on to %s",
                     quote(trimmedBack(block->name)).c_str(), editorLine(kSampleFile, n),
                     next > 0
                         ? format("the next \"offers:\" (line %d)", editorLine(kSampleFile, next))
                               .c_str()
                         : "the end of the file"));
    }
    closeBlock();
    // Keeps an end that a "+++" in the use list has already set.
    if (room.endLine == 0) room.endLine = n;
}

// A line of a room's part that is no department, offers or end line: an
// entry of the open block, or a line between or around the blocks.
void readPlainRoomLine(int n, std::string_view l, const Room& room) {
    // Four places are told apart by the block and the room. No open block means after the use list
    // if the room has blocks, else before its first department; an open block is either still in
    // its entries or past its offers line. Plain lines after the use list or the offers are held
    // in gapLines, because only a later line shows what they are.
    Block* block = reading.block;
    bool service = isServiceLine(l);
    if (block == nullptr && !room.blocks.empty()) {
        if (service)
            error(kSampleFile, n,
                  format("service line after the room's use list (%s): the menu never lists "
                         "it",
                         excerpt(l, 25).c_str()));
        else if (!isBlank(l))
            reading.gapLines.push_back(n);
    } else if (block == nullptr) {
        if (service)
            error(kSampleFile, n,
                  format("service line before the room's first department line (%s): the "
                         "menu never lists it",
                         excerpt(l, 25).c_str()));
        else if (!isBlank(l))
            warning(kSampleFile, n,
                    format("line before the room's first department line is ignored (%s)",
                           excerpt(l).c_str()));
    } else if (block->firstOffers == 0) {
        if (service) {
            // A service word starts a new entry, so the one before it is ended first.
            endEntry(reading.entry);
            checkServiceLine(n, l, *block, reading.entry);
        } else {
            checkContinuationLine(n, l, *block, reading.entry);
        }
    } else if (service) {
        if (!block->misplacedOffers)
            error(kSampleFile, n,
                  format("service line after the offers line of department %s (line %d): "
                         "the menu never lists it",
                         quote(trimmedBack(block->name)).c_str(),
                         editorLine(kSampleFile, block->firstOffers)));
    } else if (!isBlank(l) && !block->misplacedOffers) {
        // Held back rather than reported at once, so that flushGap can tell whether a department
        // line follows.
        reading.gapLines.push_back(n);
    }
}

// A line of a room's part, read as the room loader reads it (its three tests)
// and then as the department loader does.
void readRoomLine(int n, std::string_view l, const RoomStep& step) {
    // One line can pass several of these tests, so they are kept apart and not made into a single
    // kind.
    bool department = isDepartmentLine(l), offers = isOffersLine(l), end = isEndOfRoom(l);
    // A roomHeader below 0 starts no room, 0 starts one without a header, and a positive value is
    // the header's line. This runs before `room` is bound, because it may add a room.
    if (step.roomHeader >= 0) startRoomAt(n, l, step);
    // A line with a role of its own settles the waiting gap lines. After an unended room
    // startRoomAt has already dealt with them.
    if (!step.previousUnended &&
        (department || offers || end || isUseListStart(l) || isServiceLine(l)))
        flushGap(department);
    Room& room = rooms.back();
    if (step.line == RoomLine::UseListStart) {
        if (reading.block != nullptr && reading.block->firstOffers == 0)
            error(kSampleFile, n,
                  format("\"beginuse\" inside the entries of department %s: the menu starts "
                         "the room's use list here",
                         quote(trimmedBack(reading.block->name)).c_str()));
        // A use list also ends the block, so plain lines after the list are not taken for entries.
        closeBlock();
        startUseList(n, step);
        return;
    }
    // Goes before the offers test: a line that is both must have its block opened first.
    if (department) readDepartmentLine(n, l, room);
    if (offers) readOffersLine(n, l, department);
    // Does not return, unlike the room's real end: the line is still entry text and is read as
    // such below.
    if (step.endsDepartments) {
        readEndInEntry(n, l, room);
    } else if (step.line == RoomLine::RoomEnd) {
        readRoomEnd(n, offers, room);
        return;
    }
    if (!department && !offers) readPlainRoomLine(n, l, room);
}

}  // namespace

// To be called once, since neither `reading` nor the vectors are cleared at the start. Each line
// goes to exactly one reader. A use list still open at the end keeps its end of 0, and a block
// still open without offers is reported after the loop.
void scanSample() {
    int total = static_cast<int>(sample().size());
    for (int n = 1; n <= total; ++n) {
        std::string_view l = sampleLine(n);
        // Saved before scanRoomLine moves the state on: the "end." line then still goes to the
        // use-list reader, and a "beginuse" inside a room to the room reader.
        SamplePart part = reading.scan.part;
        if (part != SamplePart::UseList) checkTabs(kSampleFile, n, l);
        RoomStep step = scanRoomLine(reading.scan, l, n);
        if (part == SamplePart::UseList)
            readUseListLine(n, l, step);
        else if (part == SamplePart::Room ||
                 (step.roomHeader >= 0 && step.line != RoomLine::UseListStart))
            readRoomLine(n, l, step);
        else if (step.line == RoomLine::UseListStart)
            startUseList(n, step);
        else
            readOutsideLine(n, l, step);
    }
    // Lines still waiting at the end of the file have no department after them, so they are
    // reported without the hint.
    flushGap(false);
    if (reading.scan.part == SamplePart::Room && reading.block != nullptr &&
        reading.block->firstOffers == 0) {
        endEntry(reading.entry);
        error(kSampleFile, reading.block->line,
              format("department %s has no offers line: opening it lists on to the end of "
                     "the file",
                     quote(trimmedBack(reading.block->name)).c_str()));
    }
}

}  // namespace checkdata
