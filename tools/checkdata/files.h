// checkdata: the data files as the checker holds them, read once: each line
// as the menu's line files give it (its first 200 characters) beside where
// an editor shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "directory/grammar.h"

namespace checkdata {

enum FileId {
    kSampleFile,
    kRoomFile,
    kPart1,
    kPart2,
    kGen1,
    kGen2,
    kReaderFile,
    kInfoFile,
    kFileCount
};
// YOURINFO.$$$ is setup's and the launcher's; the menu never reads it.
inline constexpr const char* kFileNames[kFileCount] = {
    kDirectoryFileName,      kRoomFileName,           kListingNames[0].data(),
    kListingNames[1].data(), kListingNames[2].data(), kListingNames[3].data(),
    kReaderFileName,         kYourInfoFileName};

struct Line {
    std::string text;    // the first 200 characters: what every match and field sees
    int length = 0;      // of the whole line
    int editorLine = 0;  // where an editor shows the line's start
};

struct DataFile {
    std::string shown;     // the name diagnostics give
    std::string diskPath;  // absolute
    bool present = false;
    bool lfOnly = false;      // every line ends with LF alone: one line to the menu
    std::vector<Line> lines;  // lines[0] is line 1
};

extern DataFile files[kFileCount];

// The name on disk in directory `dir` (absolute), as the menu looks names up:
// `name` itself, else the entry that equals it ignoring case (of several, the
// first in byte order). False when there is none or it is no regular file.
bool findFile(const std::string& dir, const char* name, std::string& path);

// Reads `files[file]` (present, diskPath set) into its lines, reporting the
// line ends, Ctrl-Z and long lines that the menu reads otherwise than an
// editor shows them; a file that cannot be read is reported and no longer
// present.
void readDataFile(int file);

// A tab in line `n`: columns are not what they look like.
void checkTabs(int file, int n, std::string_view line);

// The scratch directory the menu's loaders run in: links to the present
// files, made the current directory. False when it cannot be made.
bool makeScratch();
void removeScratch();

}  // namespace checkdata
