// checkdata: the hierarchy listings PART1, PART2, GEN1 and GEN2, read into
// their sections, each group line checked against the sub-hierarchy and
// group listings that the menu's own loaders make of it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace checkdata {

struct Section {
    std::string name;
    int file = 0;
    int header = 0;
    int end = 0;              // 0: no end line
    std::vector<int> groups;  // line numbers of its group lines
    std::set<std::string> names;
};

extern std::vector<Section> sections;
extern std::map<std::string, int> nearHeaders;  // hierarchy -> a header line that just misses it
// Group filters a section is opened with: the directory lines of its
// sub-hierarchy listing and the use lists' "name/" lines; the latter alone
// are checked for lines that only a description brings in, since a whole
// newsgroups list mentions other groups by the hundred.
extern std::map<const Section*, std::set<std::string>> filters;
extern std::map<const Section*, std::set<std::string>> chosenFilters;

// "alt, bionet, ..., talk", for messages.
std::string hierarchyList();
// The listing the menu opens for `name` (a FileId), or -1.
int listingFileOf(std::string_view name);
bool isHierarchyName(std::string_view name);

// The section of hierarchy `name` in its own listing; nullptr when none.
const Section* sectionNamed(std::string_view name);
// The group name of a line: up to its first blank.
std::string_view nameOf(std::string_view line);

// Reads listing `file` into `sections`, reporting the lines outside them and
// the headers and end lines that only look right.
void scanListing(int file);
// Every group line of the section, as both listing loaders read it.
void checkSection(Section& section);
// Every group line against the group listings that should and should not show it.
void checkFilters(const Section& section);

}  // namespace checkdata
