/*
 * Runs the set-up questionnaire on scripted keys and checks the screen, the exit status and the
 * two answer files, YOURINFO.$$$ and READER.$$$. The scripts must follow the order of the
 * questions: three typed lines, each closed by ENTER, two single-key choices without one, then the
 * path and ENTER. A run leaves its screen behind, and the helpers read it afterwards, comparing
 * whole rows. Where a run is broken off, runs out of keys or cannot write, the tests put old files
 * in place first and compare them with what remains.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "console.h"
#include "questionnaire.h"
#include "testing.h"

namespace {

using SetupTest = TempDirTest;

// The code Ctrl+C sends. The console echoes it as "^C" and the run ends with kStatusBreak.
constexpr char kBreak = 3;

// Short answers that fit their rows: user id, e-mail, telephone, the two key
// questions (ENTER each), the path.
const std::string kShortKeys = "jdoe\rjdoe@example.net\r5551234\r\r\rc:\\ravlo\r";

// The screen just before the path is typed, row by row.
const std::vector<std::string> kQuestionRows = {
    "RAVLO SETUP",
    "",
    "Please type your user i.d.",
    "(e.g. If your e-mail address is jdoe@example.net then",
    " your user i.d. would be jdoe)",
    "----> jdoe",
    "Now type your full e-mail address",
    "---> jdoe@example.net",
    "Please enter the telephone number of your server",
    "      (Do not include dash)",
    "---> 5551234",
    " Connect at:",
    " 1 - 8N1",
    " 2 - 7E1",
    "---> ",
    "Choose a unix newsreader",
    "(If you're not sure hit ENTER)",
    "1 - rn",
    "2 - trn",
    "---> (Enter=rn)",
    "",
    "PLEASE ENTER THE PATHNAME THAT YOU UNZIPPED RAVLO INTO",
    "IN FORM OF ----> c:\\pathname",
    "note: DO NOT INCLUDE a \"\\\" at the end of the pathname",
};

// Shown only after the path is entered, below the questions, which scroll up to make room.
const std::vector<std::string> kClosingRows = {
    "To start Ravlo type ----> RAVLO <port> <baudrate>",
    "<port> = Your modem's comm port (1-4)",
    "<baudrate> = 300,600,1200,2400,4800,9600,19200,38400,57600, or 115200",
};

// rowText gives a row at full width, so an expected text needs its trailing blanks before the two
// can be equal.
std::string padded(std::string text) {
    text.resize(kScreenColumns, ' ');
    return text;
}

// Rows past the end of the list must be blank, so leftovers lower down are caught too. The size
// test comes before the access and keeps the index in range.
void expectScreen(const std::vector<std::string>& rows) {
    for (int row = 1; row <= kScreenRows; ++row) {
        std::string want = row <= static_cast<int>(rows.size()) ? rows[row - 1] : "";
        EXPECT_EQ(rowText(row), padded(want)) << "row " << row;
    }
}

// Looks through every row, because scrolling decides where the closing text ends up.
bool closingShown() {
    for (int row = 1; row <= kScreenRows; ++row)
        if (rowText(row).find("To start Ravlo") != std::string::npos) return true;
    return false;
}

// The output receives what is printed apart from the screen, such as a runtime error's message;
// pass none when it does not matter.
int runSetup(std::string_view keys, std::string* output = nullptr) {
    return runScripted(keys, runQuestionnaire, output);
}

TEST_F(SetupTest, QuestionsStandOnTheirRowsAndTheClosingTextScrollsUnder) {
    // Stopped before the path: every question's text, exactly, on its row.
    std::string keys = kShortKeys.substr(0, kShortKeys.find("c:"));
    // The keys stop right before the path, so the run ends while waiting for it, with the cursor
    // at the start of row 25.
    EXPECT_EQ(runSetup(keys), kStatusInputEnded);
    expectScreen(kQuestionRows);
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);

    // Complete: the path typed on row 25, then one scroll per line end.
    std::string output;
    EXPECT_EQ(runSetup(kShortKeys, &output), 0);
    // Four line ends on the last row, one for the path and three for the closing text, push out
    // the first four rows. Of 24 question rows 20 remain; the path and three closing rows bring
    // them back to 24, and row 25 is blank.
    std::vector<std::string> rows(kQuestionRows.begin() + 4, kQuestionRows.end());
    rows.push_back("c:\\ravlo");
    rows.insert(rows.end(), kClosingRows.begin(), kClosingRows.end());
    ASSERT_EQ(rows.size(), 24u);
    expectScreen(rows);
    EXPECT_EQ(screen.row, 25);
    EXPECT_EQ(screen.column, 1);
    EXPECT_EQ(output, "");
}

TEST_F(SetupTest, KeyQuestionsTakeOnlyOneTwoAndEnter) {
    // Letters, other digits, ESC, TAB, Backspace, blank, high codes, and
    // extended keys (each half judged by itself: no scan code here is 49, 50
    // or 13).
    const std::string noise =
        std::string("aZ0389\x1b\t\b \xff\xe0") + kUp + kDown + kLeft + kRight + kPageUp +
        kPageDown + kHome + kEnd + std::string{'\0', char(kScanF1)} + std::string{'\0', char(68)} +
        std::string{'\0', char(kScanInsert)} + std::string{'\0', char(kScanDelete)};
    // The shortest answers that get past the three typed questions to the first key question.
    const std::string typed = "u\rm\rp\r";

    // Waiting at each key question, noise shows nothing and moves nothing.
    EXPECT_EQ(runSetup(typed + noise), kStatusInputEnded);
    EXPECT_EQ(rowText(15), padded("---> "));
    EXPECT_EQ(rowText(16), padded(""));
    EXPECT_EQ(screen.column, 6);
    EXPECT_EQ(screen.row, 15);
    EXPECT_EQ(runSetup(typed + "1" + noise), kStatusInputEnded);
    EXPECT_EQ(rowText(20), padded("---> (Enter=rn)"));
    EXPECT_EQ(rowText(21), padded(""));
    // The prompt is 15 characters long, so column 17 means that one blank follows it before the
    // cursor.
    EXPECT_EQ(screen.column, 17);
    EXPECT_EQ(screen.row, 20);

    // ENTER chooses 8N1 and rn, the same as "1". The last two cases put noise in front of a valid
    // key, which must still count.
    struct Case {
        std::string lineKeys, readerKeys, lineSettings, reader;
    } cases[] = {
        {"1", "1", "8N1", "rn\r\n"},
        {"2", "2", "7E1", "trn\r\n"},
        {"\r", "\r", "8N1", "rn\r\n"},
        {noise + "2", noise + "1", "7E1", "rn\r\n"},
        {noise + "\r", noise + "2", "8N1", "trn\r\n"},
    };
    for (const Case& c : cases) {
        // Neither key choice is followed by ENTER: a "\r" after the first would already answer the
        // second. The "x" is the path.
        EXPECT_EQ(runSetup(typed + c.lineKeys + c.readerKeys + "x\r"), 0);
        EXPECT_EQ(readFile("YOURINFO.$$$"), crlf({"u", "m", "p", c.lineSettings, "x"}));
        EXPECT_EQ(readFile("READER.$$$"), c.reader);
        // Nothing echoed at either prompt (rows 15 and 20, scrolled up by 4).
        EXPECT_EQ(rowText(11), padded("---> ")) << c.lineSettings << c.reader;
        EXPECT_EQ(rowText(16), padded("---> (Enter=rn)")) << c.lineSettings << c.reader;
    }
}

// Six ENTERs answer all six questions. Empty answers still get their own line, so the line
// settings stay on the fourth line and the path on the fifth.
TEST_F(SetupTest, EnterEverywhereWritesEmptyAnswersAndDefaults) {
    EXPECT_EQ(runSetup("\r\r\r\r\r\r"), 0);
    EXPECT_EQ(readFile("YOURINFO.$$$"), "\r\n\r\n\r\n8N1\r\n\r\n");
    EXPECT_EQ(readFile("READER.$$$"), "rn\r\n");
    EXPECT_EQ(listDirectory(), "READER.$$$\nYOURINFO.$$$\n");
}

TEST_F(SetupTest, TypedAnswersAreStoredAsTypedAndReplaceOlderFilesWhole) {
    // The old file is longer than the new one and has an extra line, so a write over it without
    // shortening it would leave a tail.
    writeFile("YOURINFO.$$$", crlf({std::string(80, 'o'), std::string(80, 'o'), "o", "8N1",
                                    "c:\\old", "a sixth line"}));
    writeFile("READER.$$$", "trn\r\n");
    // Blanks at either end, the dash and the closing backslash are all kept, though the prompts
    // ask to leave the last two out. After the telephone, "2" picks 7E1 and the ENTER picks rn.
    EXPECT_EQ(runSetup(" j doe \rj-doe@example.net \r555-123 4\r2\rc:\\ra vlo\\\r"), 0);
    EXPECT_EQ(readFile("YOURINFO.$$$"),
              crlf({" j doe ", "j-doe@example.net ", "555-123 4", "7E1", "c:\\ra vlo\\"}));
    EXPECT_EQ(readFile("READER.$$$"), "rn\r\n");
}

TEST_F(SetupTest, LongAnswersAreEchoedWholeAndStoredCutToEighty) {
    auto line = [](char c) { return std::string(100, c); };
    // The "12" answers both key questions, 8N1 and trn; the path starts right behind it.
    EXPECT_EQ(runSetup(line('u') + "\r" + line('m') + "\r" + line('p') + "\r12" + line('c') + "\r"),
              0);
    EXPECT_EQ(readFile("YOURINFO.$$$"), crlf({std::string(80, 'u'), std::string(80, 'm'),
                                              std::string(80, 'p'), "8N1", std::string(80, 'c')}));
    EXPECT_EQ(readFile("READER.$$$"), "trn\r\n");

    // The echo wraps: 6 of the user id's 100 on the prompt row, 26 on the next.
    EXPECT_EQ(runSetup(line('u')), kStatusInputEnded);
    // The prompt takes 6 of the 80 columns, so 74 of the 100 characters fit on this row and 26 run
    // on to the next. The limit of 80 applies to what is stored, not to the echo.
    EXPECT_EQ(rowText(6), "----> " + std::string(74, 'u'));
    EXPECT_EQ(rowText(7), padded(std::string(26, 'u')));
}

TEST_F(SetupTest, BackspaceTakesBackWhatWasTyped) {
    // The first Backspace finds nothing to delete and leaves the prompt alone. Then "jdx" loses
    // its x, "oo" is taken back whole, and "oe" completes "jdoe". In the path one of two
    // backslashes goes the same way.
    EXPECT_EQ(runSetup("\bjdx\boo\b\boe\r\r\r\r\rc:\\\b\\x\r"), 0);
    EXPECT_EQ(readFile("YOURINFO.$$$"), crlf({"jdoe", "", "", "8N1", "c:\\x"}));
    // The answer was typed on row 6 and has scrolled up by 4.
    EXPECT_EQ(rowText(2), padded("----> jdoe"));
}

TEST_F(SetupTest, CtrlCAtAnyQuestionEndsWithFilesAsTheyWere) {
    // The row is where the prompt stands once the run is over. The "x" typed at the line settings
    // is ignored, so nothing but the break shows there.
    struct Case {
        std::string keys;
        int row;
        std::string text;
    } cases[] = {
        {"", 6, "----> ^C"},
        {"jd", 6, "----> jd^C"},
        {"jdoe\r", 8, "---> ^C"},
        {"u\rm\r55", 11, "---> 55^C"},
        {"u\rm\rp\rx", 15, "---> ^C"},
        {"u\rm\rp\r2", 20, "---> (Enter=rn) ^C"},
        {"u\rm\rp\r21c:\\x", 24, "c:\\x^C"},  // on the last row: its line end scrolls
    };
    for (const Case& c : cases) {
        writeFile("YOURINFO.$$$", "old info\r\n");
        writeFile("READER.$$$", "trn\r\n");
        std::string output;
        // The six ENTERs behind the break would be enough to finish every question and replace the
        // files, so unchanged files prove that nothing after it was used.
        EXPECT_EQ(runSetup(c.keys + kBreak + "\r\r\r\r\r\r", &output), kStatusBreak) << c.keys;
        EXPECT_EQ(rowText(c.row), padded(c.text)) << c.keys;
        EXPECT_EQ(screen.column, 1);
        EXPECT_EQ(output, "");
        EXPECT_EQ(readFile("YOURINFO.$$$"), "old info\r\n");
        EXPECT_EQ(readFile("READER.$$$"), "trn\r\n");
        EXPECT_EQ(listDirectory(), "READER.$$$\nYOURINFO.$$$\n");
    }
}

TEST_F(SetupTest, InputEndingEarlyWritesNoFile) {
    // Cut anywhere before the last ENTER: the console ends the program and
    // no file is touched.
    writeFile("READER.$$$", "trn\r\n");
    // The cut stays below the full length, so even the longest script lacks the final ENTER.
    for (size_t cut = 0; cut < kShortKeys.size(); ++cut) {
        EXPECT_EQ(runSetup(kShortKeys.substr(0, cut)), kStatusInputEnded) << cut;
        EXPECT_FALSE(closingShown());
    }
    EXPECT_EQ(listDirectory(), "READER.$$$\n");
    EXPECT_EQ(readFile("READER.$$$"), "trn\r\n");
}

// Limits the size of files this process may write, for the scope's life
// (0: no change).
struct FileSizeLimit {
    // Filled before the early return, because the destructor puts it back in either case.
    rlimit saved;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        if (bytes == 0) return;
        rlimit small = saved;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, which the destructor relies on. Writing past the limit also raises SIGXFSZ,
        // whose default action ends the process, so a test that expects an error needs that signal
        // ignored or handled.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

TEST_F(SetupTest, FailedWriteEndsWithRuntimeErrorAndLeavesEachFileWholeOrAsItWas) {
    const std::string oldInfo = crlf({"old", "old@example.net", "1", "8N1", "c:\\old"});
    const std::string oldReader = "trn\r\n";
    const std::string newInfo = crlf({"jdoe", "jdoe@example.net", "5551234", "8N1", "c:\\ravlo"});
    // Long enough to pass the limit of 100 bytes: the first two lines alone take 82 each once cut
    // and ended. The answers in kShortKeys make only 48 bytes and would fit.
    const std::string longKeys =
        std::string(100, 'u') + "\r" + std::string(100, 'm') + "\r5551234\r22c:\\new\r";
    const std::string kDirectory = "(a directory)";
    // YOURINFO.$$$ is written first. When it fails, the reader file keeps its old text; when
    // READER.$$$ fails, the new answers are already in place.
    struct Case {
        const char* what;
        std::string blocked;  // a directory stands in this file's place
        rlim_t sizeLimit;     // 0: none
        std::string keys, message;
        int status;
        std::string info, reader;  // afterwards
    } cases[] = {
        {"YOURINFO.$$$ is a directory", "YOURINFO.$$$", 0, kShortKeys,
         "Runtime error 005 at openWrite YOURINFO.$$$.\n", 5, kDirectory, oldReader},
        {"READER.$$$ is a directory", "READER.$$$", 0, kShortKeys,
         "Runtime error 005 at openWrite READER.$$$.\n", 5, newInfo, kDirectory},
        // Works as root too, where permissions would not stop the write.
        {"the disk fills up", "", 100, longKeys, "Runtime error 101 at writeLine YOURINFO.$$$.\n",
         101, oldInfo, oldReader},
    };
    // A directory cannot be read as a file, so it is reported by a marker that the table can
    // compare.
    auto contents = [&](const char* name) {
        struct stat info;
        if (stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return kDirectory;
        return readFile(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case may have left a directory where a file is due now; remove_all takes either
        // and does not mind a missing one.
        for (const char* name : {"YOURINFO.$$$", "READER.$$$"}) std::filesystem::remove_all(name);
        for (auto [name, old] : {std::pair{"YOURINFO.$$$", oldInfo}, {"READER.$$$", oldReader}}) {
            if (c.blocked == name) {
                ASSERT_EQ(mkdir(name, 0755), 0);
            } else {
                writeFile(name, old);
            }
        }
        std::string output;
        int status;
        {
            // The limit lasts for the run alone, so the checks that follow can write freely.
            FileSizeLimit limit(c.sizeLimit);
            status = runSetup(c.keys, &output);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(output, c.message);
        EXPECT_FALSE(closingShown());
        EXPECT_EQ(listDirectory(), "READER.$$$\nYOURINFO.$$$\n");  // no temporary left
        EXPECT_EQ(contents("YOURINFO.$$$"), c.info);
        EXPECT_EQ(contents("READER.$$$"), c.reader);
    }
}

}  // namespace
