#include "questionnaire.h"

#include <string_view>

#include "console.h"
#include "linefile.h"
#include "setupfiles.h"

namespace {

constexpr std::string_view kExampleLead = "(e.g. If your e-mail address is ";
constexpr std::string_view kExampleTail = " then";
constexpr std::string_view kUserIdLead = " your user i.d. would be ";
static_assert(kExampleAddress.starts_with(kExampleUserId) &&
              kExampleAddress[kExampleUserId.size()] == '@');
// Each example line must end before the last column, or it would wrap onto a
// row of its own and push every later question down.
static_assert(kExampleLead.size() + kExampleAddress.size() + kExampleTail.size() < kScreenColumns);
static_assert(kUserIdLead.size() + kExampleUserId.size() + 1 < kScreenColumns);

constexpr int kTypedKeep = 80;

void writeLineText(std::string_view text) {
    writeText(text);
    newLine();
}

void readTyped(BoundedText<80>& answer) { readConsoleLine(answer, kTypedKeep); }

// Waits for 1, 2 or ENTER and gives the code. Anything else, including either
// half of an extended key, is passed over in silence.
// On plain lines the terminal hands over whole lines: a line "1", "2" or an
// empty one answers, any other is passed over as well; the line's end is
// the terminal's own.
int readChoice() {
    if (showingLines()) {
        for (;;) {
            BoundedText<2> line;
            readConsoleLine(line, 2);
            if (line.empty()) return kKeyEnter;
            if (line == "1" || line == "2") return line.chars[0];
        }
    }
    int lastKey;
    do {
        lastKey = readKey();
    } while (lastKey != '1' && lastKey != '2' && lastKey != kKeyEnter);
    newLine();
    return lastKey;
}

}  // namespace

void runQuestionnaire() {
    SetupAnswers answers;

    clearWindow();
    writeLineText("RAVLO SETUP");
    newLine();

    writeLineText("Please type your user i.d.");
    writeText(kExampleLead);
    writeText(kExampleAddress);
    writeLineText(kExampleTail);
    writeText(kUserIdLead);
    writeText(kExampleUserId);
    writeLineText(")");
    writeText("----> ");
    readTyped(answers.userId);

    writeLineText("Now type your full e-mail address");
    writeText("---> ");
    readTyped(answers.mailAddress);

    writeLineText("Please enter the telephone number of your server");
    writeLineText("      (Do not include dash)                     ");
    writeText("---> ");
    readTyped(answers.phoneNumber);

    writeLineText(" Connect at:");
    writeLineText(" 1 - 8N1 ");
    writeLineText(" 2 - 7E1 ");
    writeText("---> ");
    answers.lineSettings.assign(readChoice() == '2' ? "7E1" : "8N1");

    writeLineText("Choose a unix newsreader");
    writeLineText("(If you're not sure hit ENTER)");
    writeLineText("1 - rn");
    writeLineText("2 - trn");
    writeText("---> (Enter=rn) ");
    answers.newsreader.assign(readChoice() == '2' ? "trn" : "rn");
    newLine();

    writeLineText("PLEASE ENTER THE PATHNAME THAT YOU UNZIPPED RAVLO INTO");
    writeLineText("IN FORM OF ----> c:\\pathname");
    writeLineText("note: DO NOT INCLUDE a \"\\\" at the end of the pathname");
    readTyped(answers.installPath);

    writeSetupFiles(answers);

    writeLineText("To start Ravlo type ----> RAVLO <port> <baudrate>");
    writeLineText("<port> = Your modem's comm port (1-4)");
    writeLineText("<baudrate> = 300,600,1200,2400,4800,9600,19200,38400,57600, or 115200");
    endProgram(0);
}
