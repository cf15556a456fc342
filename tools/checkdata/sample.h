// checkdata: the model of sample.txt, read once: its rooms by the rule of
// directory/roomlist.h, each with its department blocks and its use list,
// the lines that break the layout reported on the way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace checkdata {

struct Block {
    int line = 0;         // its department line
    std::string name;     // columns 4 to 43
    int firstOffers = 0;  // the first "offers:" line after it: the entries end there
    bool misplacedOffers = false;
    bool insideEntries = false;  // its department line stands in another block's entries
    bool misindented = false;    // a service word stands left of column 25
    int services = 0;
    int firstService = 0;
    int twentyFirst = 0;  // the 21st service line
};

struct UseList {
    int begin = 0;  // its "beginuse" line; 0: none of its own
    int end = 0;    // its line with "end."; 0: none before the end of the file
    bool insideRoom = false;
};

struct Room {
    int header = 0;  // 0: department lines with no header before them
    std::string name;
    std::vector<Block> blocks;
    int endLine = 0;         // its "+++" line
    int cutAt = 0;           // a "+++" in an entry line, where the menu's department list ends
    int endsAtNextRoom = 0;  // the next room's header, when no "+++" came before it
    UseList use;
};

extern std::vector<Room> rooms;
extern std::vector<UseList> strayUseLists;  // after a room that had one already

// The room's name as messages quote it.
std::string roomLabel(const Room& room);

inline const std::vector<Line>& sample() { return files[kSampleFile].lines; }
inline std::string_view sampleLine(int n) { return sample()[static_cast<size_t>(n - 1)].text; }

// Reads sample.txt into `rooms` and `strayUseLists`.
void scanSample();

}  // namespace checkdata
