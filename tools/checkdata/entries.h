// checkdata: the entry lines of a department block (service lines and
// continuation lines) and its offers line, checked as the department loader
// and the department pane read them.
#pragma once

#include <string>
#include <string_view>

#include "sample.h"

namespace checkdata {

// The entry of a department block being read: for the offer checks.
struct EntryState {
    int line = 0;  // its service line; 0 before the first
    std::string label;
    std::string offer;
    int offerLine = 0;
};

// The number of service lines from line `n` on, up to the next department,
// "+++" or offers line.
int servicesFollowing(int n);

void checkServiceLine(int n, std::string_view line, Block& block, EntryState& entry);
void checkContinuationLine(int n, std::string_view line, Block& block, EntryState& entry);
// The entry's own findings once no further line can give it an offer.
void endEntry(const EntryState& entry);

// True when the "offers:" of line `n` stands in an entry's text rather than
// opening a misindented offers line: text before it, or another offers line
// after it in the same block.
bool looksLikeEntryText(int n, std::string_view line);
// A line with "offers:": where the word stands decides where the offer starts.
void checkOffersColumn(int n, std::string_view line, Block* block, bool inEntries);

}  // namespace checkdata
