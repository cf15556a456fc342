// The ftp login typed for the user: ravlo watches what ftp writes and answers
// its name and password prompts and sends the "cd" at its first "ftp>"
// prompt; everything else passes between the user and ftp untouched.
#pragma once

#include <string_view>

#include "children.h"
#include "sessions/session.h"

// The answers for an ftp entry: `offer` is the command file's second line,
// whose columns 1-49, blanks trimmed, are the "cd" to send (sent only when
// they begin with "cd ", so a description is never typed as a command) and
// whose text from column 50 is the login, after "N:" when it stands there,
// blanks trimmed ("anonymous" when empty). `mail` is the user's e-mail
// address, the anonymous-ftp password. Control characters are dropped, so
// no answer can end early and carry a second line.
FtpAnswers ftpAnswersFor(std::string_view offer, std::string_view mail);

// What ftp has shown so far, and which answer is next.
enum class FtpStage { Name, Password, Prompt, Done };
struct FtpWatch {
    FtpStage stage = FtpStage::Name;
    char line[128] = {};  // the end of the line being written (prompts are short)
    int length = 0;
};

// Feeds bytes that ftp wrote; returns the length of what to type now into
// `reply` (0: nothing). A name prompt ("Name ... :"), then a password prompt
// ("Password:"), then "ftp>" each get their answer once, in that order; an
// "ftp>" before the name prompt (not connected, or logged in already) ends
// the watch without typing anything.
int watchFtp(FtpWatch& watch, const FtpAnswers& answers, const char* bytes, int count, char* reply,
             int capacity);

// Runs argv in a pseudo-terminal of ravlo's between the user's terminal and
// the program, in `dir`, answering as watchFtp says, until the program ends.
// The user's terminal reads raw meanwhile and gets its modes back after.
ChildEnd runFtpLogin(const char* const argv[], const char* dir, const FtpAnswers& answers);
