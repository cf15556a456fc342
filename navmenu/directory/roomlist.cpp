/*
 * Finds the rooms of a directory file in one pass. scanRoomLine picks a reader by scan.part and
 * returns a step saying what the line meant; RoomScan carries the state between calls, so lines
 * must come in file order. A room header has no mark of its own: a likely line is only held as a
 * candidate until a later department, end or use list line confirms it, so a step can report a
 * header from an earlier line.
 */
#include "directory/roomlist.h"

#include "directory/grammar.h"
#include "linefile.h"
#include "trimmed.h"

namespace {

bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// Header 0 starts a room that has no header line; its name stays unset and listRooms does not
// count it.
void startRoom(RoomScan& scan, RoomStep& step, int header, const BoundedText<40>& name) {
    step.roomHeader = header;
    if (header > 0) step.roomName = name;
    scan.part = SamplePart::Room;
    scan.candidate = 0;
    scan.latestWantsUse = false;
    scan.roomHasUse = scan.roomHasBlocks = scan.inBlock = scan.blockHasOffers = false;
    scan.roomCut = false;
    scan.nextHeader = 0;
}

void startUseList(RoomScan& scan, RoomStep& step, UseListOwner owner, bool insideRoom) {
    step.line = RoomLine::UseListStart;
    step.owner = owner;
    step.insideRoom = insideRoom;
    scan.part = SamplePart::UseList;
    scan.useInsideRoom = insideRoom;
    scan.useEndedDepartments = false;
    scan.latestWantsUse = false;
    scan.candidate = 0;
}

void readUseListLine(RoomScan& scan, RoomStep& step, std::string_view line) {
    step.insideRoom = scan.useInsideRoom;
    if (!isUseListEnd(line)) {
        step.line = RoomLine::UseListLine;
        // The first "+++" inside a room's use list ends the departments but not the list, which
        // runs on to its end line; the scan then goes Outside instead of back to Room.
        if (scan.useInsideRoom && isEndOfRoom(line) && !scan.useEndedDepartments)
            step.endsDepartments = scan.useEndedDepartments = true;
        return;
    }
    step.line = RoomLine::UseListEnd;
    scan.part =
        scan.useInsideRoom && !scan.useEndedDepartments ? SamplePart::Room : SamplePart::Outside;
    scan.candidate = 0;
}

// The latest plausible line wins. Blank, offers, service and end lines leave an earlier candidate
// standing, so a blank line below a header does not lose it.
void readOutsideLine(RoomScan& scan, std::string_view line, int n) {
    if (isOffersLine(line) || isServiceLine(line) || isBlankLine(line) ||
        trimmed(line) == kUseListEnd)
        return;
    scan.candidate = n;
    scan.candidateName = copyText(line, 1, 40);
}

void readRoomLine(RoomScan& scan, RoomStep& step, std::string_view line, int n) {
    bool department = isDepartmentLine(line), offers = isOffersLine(line);
    bool end = isEndOfRoom(line), service = isServiceLine(line), start = isUseListStart(line);
    // A department line after a held header means the room before had no "+++". The new room
    // starts at the held line, and this line is then read on as its first department.
    if (department && scan.nextHeader > 0 && !scan.inBlock) {
        step.previousUnended = true;
        startRoom(scan, step, scan.nextHeader, scan.nextHeaderName);
    } else if (department || offers || end || start || service) {
        scan.nextHeader = 0;
    }
    step.line = RoomLine::InRoom;
    if (start && !department && !offers && !end) {
        scan.inBlock = false;
        // Only the first use list in a room belongs to it; a second one gets NoRoom.
        startUseList(scan, step, scan.roomHasUse ? UseListOwner::NoRoom : UseListOwner::ThisRoom,
                     true);
        scan.roomHasUse = true;
        return;
    }
    if (department) {
        scan.roomHasBlocks = scan.inBlock = true;
        scan.blockHasOffers = false;
    } else if (offers && scan.inBlock) {
        scan.blockHasOffers = true;
    }
    // A "+++" within a longer line, in a block with no offers line yet, cuts the department list
    // but keeps the room open. roomCut allows this once, so the next "+++" ends the room.
    if (end && !scan.roomCut && scan.inBlock && !scan.blockHasOffers && !offers &&
        trimmed(line) != kEndOfRoom) {
        step.endsDepartments = scan.roomCut = true;
    } else if (end) {
        step.line = RoomLine::RoomEnd;
        scan.inBlock = false;
        scan.latestWantsUse = !scan.roomHasUse;
        scan.part = SamplePart::Outside;
        // inBlock stays set past the offers line and is cleared by a use list, so a next header is
        // held only after one.
        scan.candidate = 0;
    } else if (!department && !offers && !scan.inBlock && scan.roomHasBlocks && !service &&
               !isBlankLine(line)) {
        scan.nextHeader = n;
        scan.nextHeaderName = copyText(line, 1, 40);
    }
}

}  // namespace

RoomStep scanRoomLine(RoomScan& scan, std::string_view line, int n) {
    RoomStep step;
    switch (scan.part) {
        case SamplePart::UseList:
            readUseListLine(scan, step, line);
            break;
        case SamplePart::Room:
            readRoomLine(scan, step, line, n);
            break;
        case SamplePart::Outside:
            if (isUseListStart(line)) {
                // A room that ended without a use list claims this one, even when a candidate
                // header has been seen since.
                if (scan.latestWantsUse) {
                    startUseList(scan, step, UseListOwner::LatestRoom, false);
                } else if (scan.candidate > 0) {
                    startRoom(scan, step, scan.candidate, scan.candidateName);
                    startUseList(scan, step, UseListOwner::NewRoom, true);
                    // Set after startRoom, which clears it.
                    scan.roomHasUse = true;
                } else {
                    startUseList(scan, step, UseListOwner::NoRoom, false);
                }
            } else if (isDepartmentLine(line) || isEndOfRoom(line)) {
                // Without a candidate a "+++" is stray, but a department line still opens a room,
                // with header 0.
                if (scan.candidate == 0 && !isDepartmentLine(line)) {
                    step.line = RoomLine::StrayEnd;
                    break;
                }
                startRoom(scan, step, scan.candidate, scan.candidateName);
                readRoomLine(scan, step, line, n);
            } else {
                readOutsideLine(scan, line, n);
            }
            break;
    }
    return step;
}

// Returns the number of rooms found, which can exceed capacity; only the first capacity entries
// are written.
int listRooms(const char* fileName, RoomName* rooms, int capacity) {
    static LineFile file;
    openRead(file, fileName);
    RoomScan scan;
    WorkingLine line;
    int count = 0;
    for (int n = 1;; ++n) {
        readLine(file, line);
        if (endReached(file)) break;
        RoomStep step = scanRoomLine(scan, line, n);
        if (step.roomHeader <= 0) continue;
        if (count < capacity) rooms[count] = {step.roomName, step.roomHeader};
        ++count;
    }
    closeFile(file);
    return count;
}
