#include "linefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "testing.h"

namespace {

using LineFileTest = TempDirTest;

std::string readAll(const char* name, int capacity, bool* ended = nullptr) {
    static LineFile file;
    openRead(file, name);
    std::string out;
    char line[300];
    for (int i = 0; i < 20; ++i) {
        int length = readLineInto(file, line, capacity);
        if (endReached(file)) break;
        out += std::string(line, static_cast<size_t>(length)) + "|";
    }
    if (ended != nullptr) *ended = endReached(file);
    closeFile(file);
    return out;
}

TEST_F(LineFileTest, ReadsLinesByTheirEnds) {
    struct Case {
        std::string bytes;
        int capacity;
        std::string lines;
    } cases[] = {
        {"a\r\nb\r\n", 200, "a|b|"},
        {"a\rb", 200, "a|b|"},                     // lone CR ends a line; last needs no end
        {"a\nb\r\n", 200, "a\nb|"},                // a lone LF is an ordinary character
        {"a\r\r\nb", 200, "a||b|"},                // only the LF right after CR belongs to it
        {"a\r\nb\x1a" "c\r\n", 200, "a|b|"},      // Ctrl-Z ends the file
        {"\x1a" "a", 200, ""},
        {"", 200, ""},
        {"\r\n", 200, "|"},                        // one empty line
        {"abcdef\r\nxy", 3, "abc|xy|"},            // the rest of a long line is skipped
        {std::string(70000, 'x') + "\r\nz", 5, "xxxxx|z|"},  // across buffer refills
    };
    for (const Case& c : cases) {
        writeFile("f", c.bytes);
        EXPECT_EQ(readAll("f", c.capacity), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST_F(LineFileTest, CrLfSplitAcrossBufferBoundary) {
    std::string bytes(kLineFileBuffer - 1, 'x');
    bytes += "\r\nnext\r\n";
    writeFile("f", bytes);
    LineFile* file = new LineFile;
    openRead(*file, "f");
    BoundedText<10> line;
    readLine(*file, line);
    readLine(*file, line);
    EXPECT_EQ(line, "next");
    readLine(*file, line);
    EXPECT_TRUE(endReached(*file));
    closeFile(*file);
    delete file;
}

TEST_F(LineFileTest, ReadsPastTheEndGiveEmptyLinesForever) {
    writeFile("f", "only");
    LineFile* file = new LineFile;
    openRead(*file, "f");
    BoundedText<200> line;
    readLine(*file, line);
    EXPECT_EQ(line, "only");
    EXPECT_FALSE(endReached(*file));
    for (int i = 0; i < 3; ++i) {
        line.assign("stale");
        readLine(*file, line);
        EXPECT_TRUE(line.empty());
        EXPECT_TRUE(endReached(*file));
    }
    closeFile(*file);
    delete file;
}

TEST_F(LineFileTest, NamesAreFoundIgnoringCaseWhenNotExact) {
    writeFile("Sample.TXT", "lower\r\n");
    EXPECT_EQ(readAll("sample.txt", 200), "lower|");
    writeFile("sample.txt", "exact\r\n");
    EXPECT_EQ(readAll("sample.txt", 200), "exact|");
}

TEST_F(LineFileTest, WritesCrLfAndReplacesWhole) {
    writeFile("OUT.$$$", "an older and much longer content\r\nline two\r\n");
    LineFile* file = new LineFile;
    openWrite(*file, "OUT.$$$");
    writeLine(*file, "one");
    writeLine(*file, "");
    EXPECT_EQ(readFile("OUT.$$$"), "an older and much longer content\r\nline two\r\n");  // not yet
    closeFile(*file);
    delete file;
    EXPECT_EQ(readFile("OUT.$$$"), "one\r\n\r\n");
    EXPECT_EQ(listDirectory(), "OUT.$$$\n");  // no temporary left
}

int endWithOpenWrite() {
    static LineFile file;
    openWrite(file, "HALF.$$$");
    writeLine(file, "partial");
    endProgram(7);
}

TEST_F(LineFileTest, EndingWhileWritingLeavesTheOldFile) {
    writeFile("HALF.$$$", "old\r\n");
    EXPECT_EQ(runScripted("", [] { endWithOpenWrite(); }), 7);
    EXPECT_EQ(readFile("HALF.$$$"), "old\r\n");
    EXPECT_EQ(listDirectory(), "HALF.$$$\n");
}

TEST_F(LineFileTest, FailedOperationsGiveRuntimeErrors) {
    struct Case {
        const char* what;
        void (*prepare)();
        void (*body)();
        int status;
        std::string message;
    } cases[] = {
        {"missing file", [] {}, [] { static LineFile f; openRead(f, "READER.$$$"); }, 2,
         "Runtime error 002 at openRead READER.$$$.\n"},
        {"directory in its place", [] { mkdir("sample.txt", 0755); },
         [] { static LineFile f; openRead(f, "sample.txt"); }, 5,
         "Runtime error 005 at openRead sample.txt.\n"},
        {"directory where a file is written", [] { mkdir("TEMPFILE.$$$", 0755); },
         [] { static LineFile f; openWrite(f, "TEMPFILE.$$$"); }, 5,
         "Runtime error 005 at openWrite TEMPFILE.$$$.\n"},
        {"path through a file", [] { writeFile("x", ""); },
         [] { static LineFile f; openRead(f, "x/y"); }, 3, "Runtime error 003 at openRead x/y.\n"},
    };
    for (const Case& c : cases) {
        c.prepare();
        std::string output;
        EXPECT_EQ(runScripted("", c.body, &output), c.status) << c.what;
        EXPECT_EQ(output, c.message) << c.what;
    }
}

TEST_F(LineFileTest, ReadOnlyDirectoryRefusesTheWriteAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
    writeFile("TEMPFILE.$$$", "old\r\n");
    chmod(".", 0555);
    std::string output;
    int status = runScripted("", [] { static LineFile f; openWrite(f, "TEMPFILE.$$$"); }, &output);
    chmod(".", 0755);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(output, "Runtime error 005 at openWrite TEMPFILE.$$$.\n");
    EXPECT_EQ(readFile("TEMPFILE.$$$"), "old\r\n");
    EXPECT_EQ(listDirectory(), "TEMPFILE.$$$\n");
}

TEST_F(LineFileTest, ErrnoMapping) {
    struct Case {
        int host;
        int number;
    } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EISDIR, 5},
                 {EROFS, 5},  {ENOSPC, 101}, {EFBIG, 101}, {EIO, 152}};
    for (const Case& c : cases) EXPECT_EQ(runtimeErrorNumber(c.host), c.number) << c.host;
}

}  // namespace
