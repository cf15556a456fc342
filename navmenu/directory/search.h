// One text looked for in many lines, fast: pure, no file and no state.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// findIn answers as std::string_view::find (an empty text is found where the
// search starts) and foundIn as containsText (an empty text is in no line),
// but the search skips ahead by a table made once from the text (Horspool),
// so a common first character, such as the blank that starts a room's name,
// costs no false start at every occurrence. A line is short: the vector
// search of linefile.cpp, which pays over a whole buffer of lines, would
// spend on its set-up what it saves here.
struct LineSearch {
    std::string_view text;    // must outlive the search
    unsigned char skip[256];  // how far the window may move, by its last character
};

inline LineSearch startSearch(std::string_view text) {
    LineSearch search;
    search.text = text;
    size_t m = text.size();
    unsigned char most = m < 255 ? static_cast<unsigned char>(m) : 255;
    std::memset(search.skip, most, sizeof search.skip);
    for (size_t k = 0; k + 1 < m; ++k) {
        size_t distance = m - 1 - k;
        if (distance < most)
            search.skip[static_cast<unsigned char>(text[k])] = static_cast<unsigned char>(distance);
    }
    return search;
}

// The position of the first occurrence at or after `from`, or npos.
inline size_t findIn(const LineSearch& search, std::string_view line, size_t from = 0) {
    size_t m = search.text.size(), n = line.size();
    if (from > n || m > n - from) return std::string_view::npos;
    if (m == 0) return from;
    const auto* t = reinterpret_cast<const unsigned char*>(line.data());
    const auto* p = reinterpret_cast<const unsigned char*>(search.text.data());
    if (m == 1) {
        const void* at = std::memchr(t + from, p[0], n - from);
        return at == nullptr ? std::string_view::npos
                             : static_cast<size_t>(static_cast<const unsigned char*>(at) - t);
    }
    unsigned char last = p[m - 1];
    for (size_t i = from; i <= n - m; i += search.skip[t[i + m - 1]]) {
        if (t[i + m - 1] == last && std::memcmp(t + i, p, m - 1) == 0) return i;
    }
    return std::string_view::npos;
}

inline bool foundIn(const LineSearch& search, std::string_view line) {
    return !search.text.empty() && findIn(search, line) != std::string_view::npos;
}
