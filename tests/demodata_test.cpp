// The shipped demo data: every file has CR LF line ends only and no line
// longer than the 200 characters the menu reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
