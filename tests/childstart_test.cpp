// Every way ravlo starts a program leaves it no signal blocked or ignored,
// whatever ravlo itself holds meanwhile: a program started with Ctrl-C
// ignored or SIGTERM blocked could not be stopped by the user.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "children.h"
#include "heldsignals.h"
#include "sessions/ftplogin.h"
#include "testing.h"

namespace {

constexpr const char* kReport = "childstart.report";

// Deletes the report once read, so a later child that writes nothing yields an empty text and
// cannot pass on the one before it.
std::string report() {
    std::ifstream in(kReport);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(kReport);
    return text.str();
}

TEST(ChildStart, NoSignalBlockedOrIgnoredInAnyChild) {
    holdSignals();
    // An ignored signal stays ignored across exec, as a blocked one stays blocked, so these would
    // reach each program unless the start undoes them.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGUSR1, SIG_IGN);
    char dir[] = "/tmp/childstart.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    // grep reads the status of its own process, which has inherited the child's signals. The path
    // is absolute because one of the ways starts in "/".
    std::string script =
        std::string("exec grep -E '^Sig(Blk|Ign)' /proc/self/status >") + dir + "/" + kReport;
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    int line = open("/dev/null", O_RDWR);
    struct Way {
        const char* what;
        ChildEnd (*run)(const char* const* argv, int line);
    } ways[] = {
        {"a command, the pager, navmenu (on the user's terminal)",
         [](const char* const* a, int) { return runChild(a, nullptr); }},
        {"in a directory", [](const char* const* a, int) { return runChild(a, "/"); }},
        {"quietly (ssh's control)",
         [](const char* const* a, int) { return waitChild(startChild(a, nullptr, "/dev/null")); }},
        {"on the line (rz)",
         [](const char* const* a, int fd) {
             ChildPlace place;
             place.line = fd;
             return waitChild(startChild(a, place));
         }},
        {"its output read (a question to the host)",
         [](const char* const* a, int) {
             char out[8];
             ChildEnd end;
             end.exited = captureChild(a, out, sizeof out, 5000);
             return end;
         }},
        {"ftp on ravlo's pseudo-terminal",
         [](const char* const* a, int) { return runFtpLogin(a, nullptr, FtpAnswers{}); }},
    };
    for (const Way& way : ways) {
        ChildEnd end = way.run(argv, line);
        EXPECT_TRUE(end.exited && end.status == 0) << way.what;
        // Signal n is bit n - 1 of the mask. With SIGPIPE as 13, leaving it ignored would set bit
        // 12 and end the second line in 1000.
        EXPECT_EQ(report(), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n") << way.what;
    }
    close(line);
    // Succeeds only on an empty directory, which report() sees to by deleting each report.
    rmdir(dir);
}

}  // namespace
