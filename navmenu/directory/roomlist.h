// Where the rooms of sample.txt are. The menu itself never needs this: it
// knows one room, by the name CURROOM.$$$ gives, as the first line that
// contains it. Whoever writes CURROOM.$$$ (the launcher's rooms menu) and
// whoever checks the file (checkdata) must find the rooms themselves, by one
// rule, read line by line here. Pure: no MenuState, no screen.
//
// The rule. Outside every room and use list, a line that is not blank, not
// "end." (blanks around it allowed) and none of a department line, an offers
// line, a "+++" line, a "beginuse" line or a service line is a candidate;
// the last candidate before a department line or a "+++" line is the room's
// header line, the candidates before it are free text. The room's name is the
// header line's first 40 characters (what CURROOM.$$$ holds), leading blanks
// included. The room's part runs to its first "+++" line, except that the
// first "+++" standing in an entry line (inside a department's entries, before
// its offers line, and not "+++" alone) ends only the menu's department list,
// not the part. A "beginuse" after the part and before the next room opens the
// room's use list, which runs to the first line that contains "end.". Where
// no room waits for its use list, a "beginuse" right after a candidate (no
// department line between) makes the candidate a room header whose use list
// stands inside its part. Inside a
// part, after a use list that follows the room's department blocks, the last
// candidate before a department line heads the next room: the room before it
// lacks its "+++".
//
// Odd cases, as they are:
// - A department line with no candidate before it starts a room without a
//   header (header 0, no name); a "+++" with no candidate before it is
//   ignored; a "beginuse" with neither a room waiting nor a candidate opens a
//   use list of no room.
// - The name is the header line's text, not its meaning: free text or an
//   offer before it that contains the same 40 characters makes the menu take
//   that earlier line as the room's header (checkdata reports it); two rooms
//   with the same header text are both listed.
// - A candidate between two department blocks (after an offers line) is free
//   text, not a header: only a use list inside the part lets a line head the
//   next room.
// - A "beginuse" after a room's "+++" belongs to that room while it has no
//   use list, even with a candidate before it: that line is then free text,
//   and the department lines after the use list head no room.
// - A room's part without "+++" runs on to the end of the file: after its
//   blocks, only a use list inside the part lets a later line head a room.
#pragma once

#include <string_view>

#include "boundedtext.h"

enum class SamplePart { Outside, Room, UseList };

// Whose use list a "beginuse" line opens.
enum class UseListOwner {
    LatestRoom,  // the room whose "+++" came last, still without a use list
    NewRoom,     // the room the line starts (its header: the candidate before it)
    ThisRoom,    // the room whose part it stands in
    NoRoom,      // nobody's: the menu never shows it
};

// What one line is to the rule.
enum class RoomLine {
    Outside,       // outside every room and use list (free text, a candidate, a stray line)
    StrayEnd,      // a "+++" outside every room: ignored
    InRoom,        // a line of a room's part, to be read as the loaders read it
    RoomEnd,       // the "+++" that ends the room's part
    UseListStart,  // a "beginuse" line
    UseListLine,   // a topic line of a use list
    UseListEnd,    // the line with "end." that ends a use list
};

struct RoomStep {
    RoomLine line = RoomLine::Outside;
    int roomHeader = -1;                        // >= 0: a room starts before this line is read in
                                                // it; its header line, 0 for a room without one
    bool previousUnended = false;               // that header follows the latest room's blocks and
                                                // use list with no "+++" between
    UseListOwner owner = UseListOwner::NoRoom;  // UseListStart
    bool insideRoom = false;       // UseList*: the use list stands inside a room's part
    bool endsDepartments = false;  // a "+++" that ends the room's department list
                                   // but not its part (in an entry line, or in a use
                                   // list inside the part)
    BoundedText<40> roomName;      // roomHeader > 0: the header line's first 40 characters
};

// The rule's state between lines; start from a value-initialised one.
struct RoomScan {
    SamplePart part = SamplePart::Outside;
    int candidate = 0;                 // the latest candidate outside rooms; 0 none
    bool latestWantsUse = false;       // the latest room's "+++" came; it has no use list
    bool roomHasUse = false;           // the room being read has a use list
    bool roomHasBlocks = false;        // ... has had a department line
    bool inBlock = false;              // a department's block is open
    bool blockHasOffers = false;       // ... and has had its offers line
    bool roomCut = false;              // a "+++" in an entry line ended its department list
    bool useInsideRoom = false;        // the use list being read stands inside a part
    bool useEndedDepartments = false;  // ... and a "+++" in it ended the department list
    int nextHeader = 0;                // the latest candidate after the use list inside
                                       // the part, no department line since; 0 none
    BoundedText<40> candidateName, nextHeaderName;  // their first 40 characters
};

// Reads line `n` (1-based) of sample.txt, as the line files give it (its
// first 200 characters), and says what it is.
RoomStep scanRoomLine(RoomScan& scan, std::string_view line, int n);

// The room names of the file `fileName` (sample.txt), read with the menu's
// own line rules, in file order, as RoomName records: the first `capacity`
// go to `rooms`; returns how many the file names in all (rooms without a
// header not counted). A missing file ends the program (run-time error 2),
// as every line file does: look before.
struct RoomName {
    BoundedText<40> name;  // what CURROOM.$$$ must hold
    int line = 0;          // its header line
};
int listRooms(const char* fileName, RoomName* rooms, int capacity);
