// The menu's one global record: the ground floor, which every part of the
// menu includes and which includes nothing of theirs. Every menu operation
// reads and writes `menu` directly; none receives it as an argument.
#pragma once

#include <cstdint>

#include "boundedtext.h"

inline constexpr int kTopicCapacity = 32000;  // the largest hierarchy of a full list fits
inline constexpr int kEntryCapacity = 20;
inline constexpr int kTopicWidth = 100;
inline constexpr int kEntryWidth = 60;

struct Entry {
    BoundedText<kEntryWidth> label;  // department name, or the service command
    BoundedText<kEntryWidth> offer;  // text of the description bar
};

struct MenuState {
    // News pane positions.
    std::int16_t newsTop = 0;       // topics before the current page; a multiple of 10
    std::int16_t newsRow = 0;       // cursor row in the page, 1-10 (screen row newsRow + 1)
    std::int16_t savedNewsTop = 0;  // newsTop when a group listing was last opened
    std::int16_t savedNewsRow = 0;  // newsRow at that moment

    // Department pane positions.
    std::int16_t deptTop = 0;       // entries before the current page; a multiple of 10
    std::int16_t deptRow = 0;       // cursor 14-23; marker on screen row deptRow + 1
    std::int16_t deptSel = 0;       // entry under the cursor: deptTop + deptRow - 13
    std::int16_t savedDeptTop = 0;  // deptTop when a department was opened
    std::int16_t savedDeptRow = 0;  // deptRow at that moment

    // Counts.
    std::int16_t topicCount = 0;  // line of topics holding the end line; topics 1..topicCount-1
    std::int16_t entryCount = 0;  // valid entries 1..entryCount

    // Flags.
    bool deptFocus = false;       // the department pane has the keyboard
    bool inDepartment = false;    // entries are one department's services, not the room's list
    bool inSubHierarchy = false;  // a sub-hierarchy listing was opened since the use list
    bool inGroupListing = false;  // a group listing is open and not yet left

    // Texts.
    BoundedText<40> roomName;     // first line of CURROOM.$$$
    BoundedText<10> reader;       // newsreader command word from READER.$$$
    BoundedText<40> listingFile;  // hierarchy listing last chosen for prefix
    BoundedText<10> prefix;       // top-level hierarchy of the topic last chosen
    BoundedText<60> deptName;     // label of the department or entry last chosen
    BoundedText<60> command;      // command to hand off; the group filter while loading
    BoundedText<60> description;  // text the news pane last put on the description bar

    // Lists, numbered from 1: topics[0] and entries[0] are unused.
    BoundedText<kTopicWidth> topics[kTopicCapacity + 1];
    Entry entries[kEntryCapacity + 1];
};

extern MenuState menu;

// Puts every field back to its zero, false or empty start, as the program
// finds it (for tests that run the menu more than once in one process).
void resetMenuState();

// The topic line `n` of the list (1-based).
inline const BoundedText<kTopicWidth>& topicLine(int n) { return menu.topics[n]; }
