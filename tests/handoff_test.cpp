// The command file and its failures.
#include <sys/resource.h>
#include <sys/stat.h>

#include "core.h"
#include "handoff/commandfile.h"
#include "testing.h"

namespace {

using HandoffTest = TempDirTest;

TEST_F(HandoffTest, SecondLineOnlyForFtpCommands) {
    struct Case {
        std::string command;
        std::string file;
    } cases[] = {
        {"ftp ftp.example.org", "ftp ftp.example.org\r\nthe offer\r\n"},
        {"ncftp host", "ncftp host\r\nthe offer\r\n"},  // "ftp " after other letters
        {"telnet ftp", "telnet ftp\r\n"},               // no blank after it
        {"FTP host", "FTP host\r\n"},                   // case counts
        {"", "\r\n"},
    };
    for (const Case& c : cases) {
        writeFile(kCommandFileName, "a much longer earlier file\r\nwith two lines\r\n");
        resetMenuState();
        menu.entries[2].offer = "the offer";
        menu.deptSel = 2;
        menu.command = c.command;
        EXPECT_EQ(runScripted("", writeCommandFile), -1);
        EXPECT_EQ(readFile(kCommandFileName), c.file) << c.command;
    }
}

TEST_F(HandoffTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
    mkdir(kCommandFileName, 0755);  // a directory where the file should be
    resetMenuState();
    menu.command = "logout";
    std::string output;
    EXPECT_EQ(runScripted(
                  "", [] { handOff(); }, &output),
              5);
    EXPECT_EQ(output, "Runtime error 005 at openWrite TEMPFILE.$$$.\n");
    EXPECT_EQ(listDirectory(), "TEMPFILE.$$$\n");
}

TEST_F(HandoffTest, FullDiskKeepsTheOldFile) {
    writeFile(kCommandFileName, "old\r\n");
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4;  // as if the disk filled up after four bytes
    setrlimit(RLIMIT_FSIZE, &small);
    resetMenuState();
    menu.command = "logout";
    // The message is not captured: the limit would cut a captured copy too.
    int status = runScripted("", [] { handOff(); });
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(status, 101);
    EXPECT_EQ(readFile(kCommandFileName), "old\r\n");
    EXPECT_EQ(listDirectory(), "TEMPFILE.$$$\n");
}

}  // namespace
