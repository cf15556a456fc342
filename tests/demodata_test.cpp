// The shipped demo data: every file has CR LF line ends only and no line
// longer than the 200 characters the menu reads, and none holds a word of the
// demo's exclusion list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tools/patterns.h"

namespace {

const std::filesystem::path kDemo = NAVMENU_SOURCE_DIR "/data/demo";

TEST(DemoDataTest, HoldsTheMenusFiles) {
    for (const char* name :
         {"sample.txt", "CURROOM.$$$", "READER.$$$", "PART1", "PART2", "GEN1", "GEN2"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(kDemo / name)) << name;
    }
}

TEST(DemoDataTest, EveryFileHasCrLfLinesOfAtMost200Characters) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDemo)) {
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string name = entry.path().filename().string();
        ASSERT_GE(bytes.size(), 2u) << name;
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name << ": last line end";
        size_t start = 0;
        int line = 1;
        while (start < bytes.size()) {
            size_t cr = bytes.find('\r', start);
            size_t lf = bytes.find('\n', start);
            size_t end = std::min(cr, lf);
            ASSERT_TRUE(end != std::string::npos && end == cr && lf == cr + 1)
                << name << " line " << line << ": a line end other than CR LF";
            EXPECT_LE(end - start, 200u) << name << " line " << line;
            start = end + 2;
            ++line;
        }
    }
    EXPECT_GE(files, 7);
}

// A word of the list in a shipped file: a listing not rebuilt since the list
// grew, or a line of sample.txt to reword. (That the listings are what the
// builder makes of both lists, the README's own test checks.)
TEST(DemoDataTest, NoLineHoldsAnExcludedWord) {
    std::vector<std::string> words;
    ASSERT_TRUE(readPatterns(NAVMENU_SOURCE_DIR "/data/exclude-words.txt", words));
    ASSERT_FALSE(words.empty());
    WordList list = wordList(words);
    for (const char* file : {"sample.txt", "PART1", "PART2", "GEN1", "GEN2"}) {
        std::ifstream in(kDemo / file, std::ios::binary);
        std::string line;
        int number = 0, found = 0;
        while (std::getline(in, line) && found < 10) {
            ++number;
            std::string word = wordMatching(list, line);
            if (!word.empty()) {
                ++found;
                ADD_FAILURE() << file << ":" << number << ": \"" << word
                              << "\" is in data/exclude-words.txt";
            }
        }
        EXPECT_GT(number, 0) << file;
    }
}

TEST(DemoDataTest, TheWordListMatchesWholeWordsIgnoringCase) {
    std::vector<std::string> words = {"cock", "*fuck*", "sex"};
    struct Case {
        const char* text;
        const char* word;
    } cases[] = {
        {"alt.fan.Pig-FUCKERS are here", "fuckers"},
        {"rec.birds.peacock Cocktail hour", ""},
        {"alt.books.moorcock The COCK crows", "cock"},
        {"uk.local.essex Sextants of Essex", ""},
        {"alt.sex", "sex"},
        {"", ""},
    };
    WordList list = wordList(words);
    for (const Case& c : cases) EXPECT_EQ(wordMatching(list, c.text), c.word) << c.text;
}

}  // namespace
