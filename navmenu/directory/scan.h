// What every directory-data loader reads with: the 200-character working line
// and the "read lines until" loop, which ends at the end of the file as well.
#pragma once

#include <string_view>

#include "boundedtext.h"
#include "linefile.h"

// Of a longer line only the first 200 characters count, for every match and
// every field.
inline constexpr int kWorkingLineWidth = 200;
using WorkingLine = BoundedText<kWorkingLineWidth>;

// Columns `from` to `to` (1-based, inclusive) as far as the line reaches;
// empty when the line ends before `from`.
inline std::string_view columns(std::string_view line, int from, int to) {
    return copyText(line, from, to - from + 1);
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
