// What every directory-data loader reads with: the "read lines until" loops,
// which end at the end of the file as well.
#pragma once

#include "directory/grammar.h"
#include "directory/search.h"
#include "linefile.h"

// Reads lines into `line` until one contains `search.text` and returns true,
// as readUntil with foundIn; lines that cannot contain it are passed over in
// bulk (skipLinesWithout). Returns false, with `line` empty, when the file
// ends first.
inline bool readUntilContaining(LineFile& file, WorkingLine& line, const LineSearch& search) {
    for (;;) {
        skipLinesWithout(file, search.text);
        readLine(file, line);
        if (endReached(file)) return false;
        if (foundIn(search, line.view())) return true;
    }
}

// Reads lines into `line` until `found(line.view())` holds and returns true.
// Returns false, with `line` empty, when the file ends first.
template <typename Test>
bool readUntil(LineFile& file, WorkingLine& line, Test found) {
    for (;;) {
        readLine(file, line);
        if (endReached(file)) return false;
        if (found(line.view())) return true;
    }
}
