#include "setupfiles.h"

#include "linefile.h"

namespace {
LineFile file;  // serves both files in turn; too big for the stack
}  // namespace

void writeSetupFiles(const SetupAnswers& answers) {
    openWrite(file, kYourInfoName);
    writeLine(file, answers.userId);
    writeLine(file, answers.mailAddress);
    writeLine(file, answers.phoneNumber);
    writeLine(file, answers.lineSettings);
    writeLine(file, answers.installPath);
    closeFile(file);

    openWrite(file, kReaderName);
    writeLine(file, answers.newsreader);
    closeFile(file);
}
