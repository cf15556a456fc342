/*
 * Exercises line-based reading and writing against real files named relative to the working
 * directory. Reading tests put raw bytes down with writeFile, go through openRead, the line calls
 * and closeFile, and compare the text. Writing tests look at the disk with readFile, listDirectory
 * or lstat after closeFile, because that call puts the new content under its name. Failing
 * operations end the program with a runtime error, so they run inside runScripted, which gives
 * back the exit status and the output.
 */
#include "linefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "testing.h"

namespace {

using LineFileTest = TempDirTest;

// Joins the lines read, each followed by "|", so that an empty line still shows: "\r\n" gives "|"
// and an empty file gives "". The capacity must not exceed the 300 bytes of the local buffer.
std::string readAll(const char* name, int capacity, bool* ended = nullptr) {
    // One object serves all calls, so the end state left by one file must be gone after the next
    // openRead; otherwise the loop would stop before adding a line.
    static LineFile file;
    openRead(file, name);
    std::string out;
    char line[300];
    // The bound keeps a reader that never reports the end from hanging the test.
    for (int i = 0; i < 20; ++i) {
        int length = readLineInto(file, line, capacity);
        // The end shows only on the read that finds nothing more, so this check comes after the
        // read and before the append. A last line without CR is still added.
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
        {"a\rb", 200, "a|b|"},       // lone CR ends a line; last needs no end
        {"a\nb\r\n", 200, "a\nb|"},  // a lone LF is an ordinary character
        {"a\r\r\nb", 200, "a||b|"},  // only the LF right after CR belongs to it
        {"a\r\nb\x1a"
         "c\r\n",
         200, "a|b|"},  // Ctrl-Z ends the file
        {"\x1a"
         "a",
         200, ""},
        {"", 200, ""},
        {"\r\n", 200, "|"},                                  // one empty line
        {"abcdef\r\nxy", 3, "abc|xy|"},                      // the rest of a long line is skipped
        {std::string(70000, 'x') + "\r\nz", 5, "xxxxx|z|"},  // across buffer refills
    };
    for (const Case& c : cases) {
        writeFile("f", c.bytes);
        // PrintToString makes control bytes such as CR and Ctrl-Z readable in a failure message.
        EXPECT_EQ(readAll("f", c.capacity), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST_F(LineFileTest, CrLfSplitAcrossBufferBoundary) {
    // With one byte less than the buffer holds, CR becomes the buffer's last byte and LF the first
    // of the next refill. If the reader forgot the CR over the refill, LF would count as an
    // ordinary character and the second line would be "\nnext".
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
        // Old text in the variable proves that a read past the end empties it rather than leaving
        // it untouched.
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
    // Both spellings now exist, so this shows that the exact name wins over the variant found a
    // moment ago.
    writeFile("sample.txt", "exact\r\n");
    EXPECT_EQ(readAll("sample.txt", 200), "exact|");
}

// Of several names that differ only in case, the first in byte order is
// read, whichever the directory lists first.
TEST_F(LineFileTest, OfSeveralCaseVariantsTheFirstInByteOrderIsRead) {
    // Upper case sorts before lower case in bytes, so "SAMPLE.TXT" precedes "Sample.txt" at the
    // second letter, and both precede "sample.TXT". Creating them in opposite orders varies what
    // the directory may list first.
    const std::vector<std::string> orders[] = {{"Sample.txt", "SAMPLE.TXT", "sample.TXT"},
                                               {"sample.TXT", "SAMPLE.TXT", "Sample.txt"}};
    for (const auto& order : orders) {
        for (const std::string& name : order) writeFile(name, name + "\r\n");
        EXPECT_EQ(readAll("sample.txt", 200), "SAMPLE.TXT|");
        for (const std::string& name : order) unlink(name.c_str());
    }
}

// Anything but a regular file is refused at once and never read: a FIFO
// without a writer would block the open, a device might never end, a socket
// cannot be opened at all.
TEST_F(LineFileTest, DataFilesThatAreNotFilesAreRefused) {
    struct Case {
        const char* what;
        void (*make)(const char* name);
    } cases[] = {
        {"FIFO", [](const char* name) { mkfifo(name, 0644); }},
        {"endless device", [](const char* name) { symlink("/dev/zero", name); }},
        {"terminal device", [](const char* name) { symlink("/dev/tty", name); }},
        {"socket",
         [](const char* name) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, name);
             bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             // Closing the descriptor leaves the socket's name in the directory, which is what
             // openRead must meet.
             close(fd);
         }},
    };
    for (const Case& c : cases) {
        // Made in upper case but opened in lower case, so the refusal must also hold for a name
        // found by ignoring case. The message still shows the name as asked for.
        c.make("GEN1");
        std::string output;
        EXPECT_EQ(runScripted(
                      "",
                      [] {
                          static LineFile f;
                          openRead(f, "gen1");
                      },
                      &output),
                  5)
            << c.what;
        EXPECT_EQ(output, "Runtime error 005 at openRead gen1.\n") << c.what;
        unlink("GEN1");
    }
}

TEST_F(LineFileTest, WritesCrLfAndReplacesWhole) {
    writeFile("OUT.$$$", "an older and much longer content\r\nline two\r\n");
    LineFile* file = new LineFile;
    openWrite(*file, "OUT.$$$");
    writeLine(*file, "one");
    writeLine(*file, "");
    // Lines written so far must not touch the old content; the replacement happens at closeFile.
    EXPECT_EQ(readFile("OUT.$$$"), "an older and much longer content\r\nline two\r\n");  // not yet
    closeFile(*file);
    delete file;
    EXPECT_EQ(readFile("OUT.$$$"), "one\r\n\r\n");
    EXPECT_EQ(listDirectory(), "OUT.$$$\n");  // no temporary left
}

void writeOneLine(const char* name) {
    static LineFile file;
    openWrite(file, name);
    writeLine(file, "logout");
    closeFile(file);
}

// The next reader may look for the exact name only.
TEST_F(LineFileTest, WritesGoToTheExactName) {
    writeFile("tempfile.$$$", "other\r\n");
    writeOneLine("TEMPFILE.$$$");
    EXPECT_EQ(readFile("TEMPFILE.$$$"), "logout\r\n");
    EXPECT_EQ(readFile("tempfile.$$$"), "other\r\n");
}

// A replaced file keeps its permission bits and nothing more. A name that
// is a link is replaced by a file of the umask's bits, its target left
// alone: a world-writable target must not make the new file so.
TEST_F(LineFileTest, ReplacedFileKeepsOnlyPermissionBits) {
    // The umask can be read only by setting it, so it is set and put back at once. A umask of 022
    // gives fresh files 0666 & ~022 = 0644.
    mode_t mask = umask(022);
    umask(mask);
    mode_t fresh = 0666 & ~mask;
    struct Case {
        mode_t old;
        bool throughLink;
        mode_t written;
    } cases[] = {
        {0640, false, 0640}, {04755, true, fresh}, {06750, false, 0750}, {01777, true, fresh}};
    for (const Case& c : cases) {
        const char* old = c.throughLink ? "target" : "TEMPFILE.$$$";
        writeFile(old, "old\r\n");
        // chmod is not subject to the umask, so the old file gets exactly these bits. For 06750
        // the set-user and set-group bits must go, leaving 0750.
        chmod(old, c.old);
        if (c.throughLink) symlink("target", "TEMPFILE.$$$");
        writeOneLine("TEMPFILE.$$$");
        struct stat info;
        // lstat does not follow links, so a link left in place would fail the regular-file check
        // below.
        ASSERT_EQ(lstat("TEMPFILE.$$$", &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.written) << std::oct << c.old;
        if (c.throughLink) {
            EXPECT_EQ(readFile("target"), "old\r\n");
        }
        // Both names must go before the next round, since symlink fails on an existing name.
        unlink("TEMPFILE.$$$");
        unlink("target");
    }
}

// Only our own pattern, only regular files, only what is older than the call.
// A temporary still locked is another run's, being written (whatever its
// age); only an unlocked one is left over.
TEST_F(LineFileTest, StaleTemporariesAreRemoved) {
    // Only the first two names should go: a listed base name, a dot and six letters or digits. The
    // others have a suffix of five characters, a hyphen, a lock, an unlisted base or no suffix at
    // all.
    for (const char* name :
         {"TEMPFILE.$$$.ny5APS", "READER.$$$.a1B2c3", "TEMPFILE.$$$.short", "TEMPFILE.$$$.ab-123",
          "TEMPFILE.$$$.locked", "OTHER.$$$.ny5APS", "TEMPFILE.$$$"})
        writeFile(name, "");
    mkdir("TEMPFILE.$$$.dir123", 0755);
    timespec earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimensat(AT_FDCWD, "TEMPFILE.$$$.locked", earlier, 0);
    // An flock lock belongs to the open file description, so it also holds against a second open
    // in the same process. It must stay open until the removal is done.
    int writer = open("TEMPFILE.$$$.locked", O_RDWR);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    removeStaleTemporaries({"TEMPFILE.$$$", "READER.$$$"});
    close(writer);
    EXPECT_EQ(listDirectory(),
              "OTHER.$$$.ny5APS\nTEMPFILE.$$$\nTEMPFILE.$$$.ab-123\nTEMPFILE.$$$.dir123\n"
              "TEMPFILE.$$$.locked\nTEMPFILE.$$$.short\n");
}

// Ends the program with a line written but closeFile never called, so the new content must not
// replace the old.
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
    // The temporary must be gone as well, although the program ended early.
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
        {"missing file", [] {},
         [] {
             static LineFile f;
             openRead(f, "READER.$$$");
         },
         2, "Runtime error 002 at openRead READER.$$$.\n"},
        {"directory in its place", [] { mkdir("sample.txt", 0755); },
         [] {
             static LineFile f;
             openRead(f, "sample.txt");
         },
         5, "Runtime error 005 at openRead sample.txt.\n"},
        {"directory where a file is written", [] { mkdir("TEMPFILE.$$$", 0755); },
         [] {
             static LineFile f;
             openWrite(f, "TEMPFILE.$$$");
         },
         5, "Runtime error 005 at openWrite TEMPFILE.$$$.\n"},
        {"path through a file", [] { writeFile("x", ""); },
         [] {
             static LineFile f;
             openRead(f, "x/y");
         },
         3, "Runtime error 003 at openRead x/y.\n"},
    };
    // Nothing is removed between the cases, so each needs names that the earlier ones did not
    // create.
    for (const Case& c : cases) {
        c.prepare();
        std::string output;
        EXPECT_EQ(runScripted("", c.body, &output), c.status) << c.what;
        EXPECT_EQ(output, c.message) << c.what;
    }
}

TEST_F(LineFileTest, ReadOnlyDirectoryRefusesTheWriteAndKeepsTheOldFile) {
    // Permission bits do not stop root, so the refusal could not be seen.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
    writeFile("TEMPFILE.$$$", "old\r\n");
    chmod(".", 0555);
    std::string output;
    int status = runScripted(
        "",
        [] {
            static LineFile f;
            openWrite(f, "TEMPFILE.$$$");
        },
        &output);
    // Write permission comes back before the checks, so that the directory can be emptied
    // afterwards whatever they find.
    chmod(".", 0755);
    EXPECT_EQ(status, 5);
    // The error names openWrite, so the refusal comes at the open, before any line is accepted.
    EXPECT_EQ(output, "Runtime error 005 at openWrite TEMPFILE.$$$.\n");
    EXPECT_EQ(readFile("TEMPFILE.$$$"), "old\r\n");
    EXPECT_EQ(listDirectory(), "TEMPFILE.$$$\n");
}

TEST_F(LineFileTest, ErrnoMapping) {
    struct Case {
        int host;
        int number;
    } cases[] = {{ENOENT, 2}, {ENOTDIR, 3},  {EMFILE, 4},  {EACCES, 5}, {EISDIR, 5},
                 {EROFS, 5},  {ENOSPC, 101}, {EFBIG, 101}, {EIO, 152}};
    // Several host errors share one number: EACCES, EISDIR and EROFS all give 5, which is why a
    // directory in a file's place ends with status 5 above.
    for (const Case& c : cases) EXPECT_EQ(runtimeErrorNumber(c.host), c.number) << c.host;
}

}  // namespace
