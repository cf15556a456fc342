// The topic list loaders: the room's use list from sample.txt, and the
// sub-hierarchy and group listings from the hierarchy listings PART1, PART2,
// GEN1 and GEN2. Every load opens its file afresh, closes it before it
// returns, writes the topic list from line 1 on and stores the line that
// ended what it read as the last line, line `topicCount`: the topics are lines
// 1 to `topicCount` - 1. When the file ends before that line, an empty end
// line is stored, so `topicCount` is at least 1. A listing longer than the
// list keeps its first kTopicCapacity - 1 topics and its end line. Lines above
// `topicCount` keep what they held. None touches the news pane's cursor or
// flags. A missing file ends the program (run-time error 2).
#pragma once

#include <string_view>

#include "directory/grammar.h"

// `menu.reader` := the first 10 characters of the first line of READER.$$$
// (empty for an empty file).
void loadReader();

// The use list of room `menu.roomName`: from the first line of sample.txt
// that contains the name, on to the first line after it that contains
// "beginuse"; then every line, unchanged (tabs kept) and cut to 100
// characters, up to and including the first that contains "end." anywhere.
// A room without a "beginuse" line of its own shows the next one in the file.
// No room header line (or an empty name) or no "beginuse" line: an empty list.
void loadUseList();

// `menu.listingFile` := "PART1", "PART2", "GEN1" or "GEN2" when `menu.prefix`
// equals (case counting) one of the 18 top-level hierarchy names; otherwise
// it keeps its value, which is empty when no name ever matched.
void chooseListingFile();

// Sets white on black, then lists the section "begin" + `menu.prefix` (a line
// equal to that text) of the prefix's hierarchy listing, up to the line equal
// to "end.": each line with its tabs turned into blanks, cut to 100
// characters, except that a run of two or more neighbouring lines with the
// same non-empty component becomes one directory line: prefix, ".", the
// component, "/" and kDirectoryFiller. Lines with an empty component (no dot,
// nothing after the dot) are stored as they are and never merged.
// A prefix that is no hierarchy name searches the listing chosen last; when
// none was ever chosen, no file is opened and the list is empty. A missing
// section header line gives an empty list; a missing end line lists on to the
// end of the file.
void loadSubHierarchy();

// Lists the lines of the section "begin" + `menu.prefix` that contain
// `menu.command` (the group filter) followed by "." or a blank, anywhere in
// the line, unchanged (tabs kept) and cut to 100 characters, then the end line
// "end.". Prefix, missing section header and end line as loadSubHierarchy.
void loadGroupListing();
