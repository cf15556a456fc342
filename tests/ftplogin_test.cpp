// The ftp login ravlo types for the user: the answers read from an entry's
// offer, and the prompts they answer.
#include "sessions/ftplogin.h"

#include <string>

#include "testing.h"

namespace {

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The offer of an ftp entry: `cd` in columns 1-49, `login` from column 50.
std::string offer(const std::string& cd, const std::string& login) {
    return cd + blanks(49 - static_cast<int>(cd.size())) + login;
}

TEST(FtpLoginTest, AnswersFromTheOffer) {
    struct Case {
        const char* what;
        std::string offer;
        std::string login, cd;
    } cases[] = {
        {"the menu's typed-command default", offer("cd .", "N:anonymous"), "anonymous", "cd ."},
        {"an entry's directory and login", offer("cd /pub/charts", "N:guest "), "guest",
         "cd /pub/charts"},
        {"blanks before the cd are trimmed", offer("   cd /pub", "N:anonymous"), "anonymous",
         "cd /pub"},
        {"no N: in column 50: the text there is the login", offer("cd /pub", "ftpuser"), "ftpuser",
         "cd /pub"},
        {"an empty offer (entry without one)", "", "anonymous", ""},
        {"a description is never typed as a command", offer("Charts of the bay", "N:anonymous"),
         "anonymous", ""},
        {"a short line: no login column", "cd /pub", "anonymous", "cd /pub"},
        {"a control character cannot start a second ftp command",
         offer("cd /pub\n!rm -rf x", "N:anon\rymous"), "anonymous", "cd /pub!rm -rf x"},
    };
    for (const Case& c : cases) {
        FtpAnswers answers = ftpAnswersFor(c.offer, "jdoe@example.net");
        EXPECT_EQ(answers.login, c.login) << c.what;
        EXPECT_EQ(answers.cd, c.cd) << c.what;
        EXPECT_STREQ(answers.password, "jdoe@example.net") << c.what;
    }
}

// What ravlo types after each piece of ftp's output, joined with "|".
std::string typedAfter(std::initializer_list<std::string> output) {
    FtpAnswers answers = ftpAnswersFor(offer("cd /pub", "N:anonymous"), "me@example.net");
    FtpWatch watch;
    std::string typed;
    for (const std::string& piece : output) {
        char reply[kAnswerMax + 1];
        int length = watchFtp(watch, answers, piece.data(), static_cast<int>(piece.size()), reply,
                              static_cast<int>(sizeof reply));
        typed += std::string(reply, static_cast<size_t>(length)) + "|";
    }
    return typed;
}

TEST(FtpLoginTest, AnswersEachPromptOnceInOrder) {
    EXPECT_EQ(typedAfter({"Connected to h.\r\n220 ready\r\nName (h:jdoe): ",
                          "\r\n331 send password.\r\nPassword:", "\r\n230 ok\r\nftp> ",
                          "\r\n250 ok\r\nftp> "}),
              "anonymous\n|me@example.net\n|cd /pub\n||");
}

TEST(FtpLoginTest, PromptsSplitAcrossReadsStillCount) {
    EXPECT_EQ(typedAfter({"Name (h:", "jdoe): ", "Pass", "word: ", "ft", "p> "}),
              "|anonymous\n||me@example.net\n||cd /pub\n|");
}

TEST(FtpLoginTest, TypesNothingWhenFtpIsNotAskingForALogin) {
    // Not connected (or logged in by .netrc): the first "ftp>" ends the watch.
    EXPECT_EQ(typedAfter({"ftp: connect: Connection refused\r\nftp> ", "Name (h:x): "}), "||");
    // A login that failed asks no password: nothing more is typed.
    EXPECT_EQ(typedAfter({"Name (h:x): ", "\r\n530 no\r\nLogin failed.\r\nftp> ", "Password:"}),
              "anonymous\n|||");
    // A banner line that mentions a name or a password is no prompt.
    EXPECT_EQ(typedAfter({"220-Name your files well:\r\n220 Password: none\r\n"}), "|");
}

}  // namespace
