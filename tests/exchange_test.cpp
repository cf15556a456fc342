// What navmenu hands off is what ravlo reads back: the menu's writers and the
// launcher's readers meet only through TEMPFILE.$$$, so each path is taken
// through both.
#include "exchange.h"

#include <string>

#include "handoff/commandfile.h"
#include "loop.h"
#include "sessions/ftplogin.h"
#include "state.h"
#include "testing.h"

namespace {

using ExchangeTest = TempDirTest;

// runScripted() is given functions without parameters, so these wrappers stand in for the calls,
// and the letter to press travels through a global set just before the run.
void writeEntryCommand() { writeCommandFile(); }
int letter;
void pressLetter() { leaveOnCommandLetter(letter); }

TEST_F(ExchangeTest, WhatTheMenuHandsOffTheLauncherReadsBack) {
    const std::string sixty(60, 'x');
    // "cd /pub/charts" has 14 characters, and with 35 blanks "N:" lands in column 50, where the
    // login is read.
    const std::string offer = "cd /pub/charts" + std::string(35, ' ') + "N:guest";
    struct Case {
        const char* what;
        std::string command;  // an entry's label; empty: typed or a letter
        std::string keys;     // typed at the manual prompt
        char letter;          // a command letter, or 0
        std::string read;     // the command ravlo takes
        bool ftp;
        std::string cd = "", login = "";  // the ftp answers
    } cases[] = {
        {"an entry's command", "finger jdoe@example.org", "", 0, "finger jdoe@example.org", false},
        {"an ftp entry", "ftp ftp.example.org", "", 0, "ftp ftp.example.org", true,
         "cd /pub/charts", "guest"},
        {"a typed ftp command", "", "ftp ftp.example.org\r", 0, "ftp ftp.example.org", true, "cd .",
         "anonymous"},
        {"a typed command of 60 characters", "", sixty + "\r", 0, sixty, false},
        {"t", "", "", 't', std::string(kMainMenuCommand), false},
        {"f", "", "", 'f', std::string(kFileBoxCommand), false},
        {"m", "", "", 'm', std::string(kMailCommand), false},
        {"q", "", "", 'q', std::string(kLogoutCommand), false},
    };
    for (const Case& c : cases) {
        resetMenuState();
        // The offer is set for every case, though only the ftp entry uses it. The typed ftp
        // command must come back with "cd ." and anonymous, which shows that it does not pick up
        // the selected entry's offer.
        menu.entries[1].offer = offer;
        menu.deptSel = 1;
        if (c.letter != 0) {
            letter = c.letter;
            EXPECT_EQ(runScripted("", pressLetter), 0) << c.what;
        } else if (!c.keys.empty()) {
            // The letter l leads to the manual prompt, which then reads the typed command from the
            // script.
            letter = 'l';
            EXPECT_EQ(runScripted(c.keys, pressLetter), 0) << c.what;
        } else {
            menu.command = c.command;
            // Writing the file only returns, which gives -1, while the letters end the program
            // with status 0.
            EXPECT_EQ(runScripted("", writeEntryCommand), -1) << c.what;
        }
        HandOff handOff = readHandOff();
        ASSERT_TRUE(handOff.present) << c.what;
        // The text is taken by its length, so the comparison covers exactly what the launcher
        // would use, all 60 characters in the longest case.
        EXPECT_EQ(std::string(handOff.command, static_cast<size_t>(handOff.length)), c.read)
            << c.what;
        EXPECT_EQ(handOff.ftp, c.ftp) << c.what;
        if (!c.ftp) continue;
        // The offer goes on exactly as it was read from the file, so blanks lost on the way would
        // shift the login column and show up here. The password is the mail address passed in, not
        // part of the hand-off.
        FtpAnswers answers =
            ftpAnswersFor(std::string_view(handOff.offer, static_cast<size_t>(handOff.offerLength)),
                          "jdoe@example.net");
        EXPECT_EQ(std::string(answers.cd), c.cd) << c.what;
        EXPECT_EQ(std::string(answers.login), c.login) << c.what;
        EXPECT_EQ(std::string(answers.password), "jdoe@example.net") << c.what;
    }
}

}  // namespace
