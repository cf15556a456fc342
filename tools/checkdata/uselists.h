// checkdata: what ENTER makes of a topic line, and the use lists of
// sample.txt, every topic line chosen as the news pane would.
#pragma once

#include <string>
#include <string_view>

#include "directory/grammar.h"
#include "sample.h"

namespace checkdata {

struct Selection {
    TopicKind choice = TopicKind::None;
    std::string prefix;   // the hierarchy
    std::string target;   // group filter, or the group's name for the newsreader
    std::string refused;  // None: the name before the blank, no newsgroup's, not handed off
};

// The news pane's reading of a stored topic line (its first 100 characters).
Selection select(std::string_view text);

// Why `name` is no newsgroup's name: the first character that none holds,
// or else its first one, which no name begins with.
std::string whyNoGroupName(std::string_view name);

// Newsreader commands are measured with this reader.
inline constexpr std::string_view kReader = "trn";
inline constexpr int kCommandWidth = 60;

// The use list's topic lines and its end line; `room` is its owner.
void checkUseList(const UseList& use, const Room* room);

}  // namespace checkdata
