// Pattern files of the tools: the names buildlistings leaves out and the
// words that keep a group out of the demo (data/exclude.txt,
// data/exclude-words.txt), which a test also scans the shipped data with.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// Whole-text match; '*' stands for any run of characters.
inline bool matchesPattern(std::string_view pattern, std::string_view text) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == text[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The patterns of a file, one a line, blanks around them dropped; empty lines
// and lines starting with '#' are skipped. False when it cannot be read.
inline bool readPatterns(const char* path, std::vector<std::string>& patterns) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string raw;
    while (std::getline(in, raw)) {
        size_t first = raw.find_first_not_of(" \t");
        size_t last = raw.find_last_not_of(" \t\r");
        if (first == std::string::npos || raw[first] == '#') continue;
        patterns.push_back(raw.substr(first, last - first + 1));
    }
    return !in.bad();
}

// The first word of `text` that one of the word patterns matches, in lower
// case; empty when none does. A word is a run of the letters A to Z, compared
// in lower case, so "alt.fan.Foo-bar" has the words alt, fan, foo and bar.
inline std::string wordMatching(const std::vector<std::string>& patterns, std::string_view text) {
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c | 0x20);
            continue;
        }
        if (!word.empty() && std::any_of(patterns.begin(), patterns.end(),
                                         // The first letter rules out most patterns at once.
                                         [&](const std::string& p) {
                                             return (p[0] == '*' || p[0] == word[0]) &&
                                                    matchesPattern(p, word);
                                         })) {
            return word;
        }
        word.clear();
    }
    return word;
}
