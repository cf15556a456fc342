/*
 * Lays the answers out by line number, then writes both files through one shared LineFile, so the
 * first must be closed before the second is opened.
 */
#include "setupfiles.h"

#include "linefile.h"

namespace {
LineFile file;  // serves both files in turn; too big for the stack
}  // namespace

void writeSetupFiles(const SetupAnswers& answers) {
    // Entry 0 is never written: lines count from 1.
    std::string_view line[kYourInfoLines + 1];
    line[kInfoUserId] = answers.userId.view();
    line[kInfoMail] = answers.mailAddress.view();
    line[kInfoPhone] = answers.phoneNumber.view();
    line[kInfoLineSettings] = answers.lineSettings.view();
    line[kInfoInstallPath] = answers.installPath.view();
    openWrite(file, kYourInfoFileName);
    for (int number = 1; number <= kYourInfoLines; ++number) writeLine(file, line[number]);
    closeFile(file);

    openWrite(file, kReaderFileName);
    writeLine(file, answers.newsreader);
    closeFile(file);
}
