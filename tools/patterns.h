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

// Word patterns by their first letter, so that a word is matched only
// against the patterns that can match it: [0] to [25] those starting with a
// to z, [26] those starting with '*'. Patterns are taken in lower case.
struct WordList {
    std::vector<std::string> starting[27];
};

inline WordList wordList(const std::vector<std::string>& patterns) {
    WordList list;
    for (std::string p : patterns) {
        for (char& c : p) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
        if (p[0] == '*') {
            list.starting[26].push_back(p);
        } else if (p[0] >= 'a' && p[0] <= 'z') {
            list.starting[p[0] - 'a'].push_back(p);
        }  // a pattern that starts with anything else matches no word
    }
    return list;
}

// The first word of `text` that one of the word patterns matches, in lower
// case; empty when none does. A word is a run of the letters A to Z, compared
// in lower case, so "alt.fan.Foo-bar" has the words alt, fan, foo and bar.
inline std::string wordMatching(const WordList& list, std::string_view text) {
    std::string word;
    auto matches = [&](const std::vector<std::string>& patterns) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& p) { return matchesPattern(p, word); });
    };
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c | 0x20);
            continue;
        }
        if (!word.empty() &&
            (matches(list.starting[word[0] - 'a']) || matches(list.starting[26]))) {
            return word;
        }
        word.clear();
    }
    return word;
}
