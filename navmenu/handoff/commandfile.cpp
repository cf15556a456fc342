#include "handoff/commandfile.h"

#include "console.h"
#include "directory/grammar.h"
#include "linefile.h"
#include "state.h"

namespace {

LineFile commandFile;

[[noreturn]] void clearAndEnd() {
    clearWindow();
    endProgram(0);
}

}  // namespace

void writeCommandFile() {
    openWrite(commandFile, kCommandFileName);
    writeLine(commandFile, menu.command);
    if (isFtpCommand(menu.command)) {
        bool valid = menu.deptSel >= 1 && menu.deptSel <= kEntryCapacity;
        writeLine(commandFile, valid ? menu.entries[menu.deptSel].offer.view() : "");
    }
    closeFile(commandFile);
}

void promptManualCommand() {
    clearWindow();
    writeText("enter Unix command: ");
    newLine();
    // No more is taken than is kept: a command cut short could do what the
    // user did not type (a name cut, a path shortened).
    readConsoleLine(menu.command, 60, 60);
    openWrite(commandFile, kCommandFileName);
    writeLine(commandFile, menu.command);
    if (isFtpCommand(menu.command)) writeLine(commandFile, kFtpDefaultLine);
    closeFile(commandFile);
}

void handOff() {
    writeCommandFile();
    clearAndEnd();
}

void leaveOnCommandLetter(int key) {
    if (key == 'l') {
        promptManualCommand();
        clearAndEnd();
    }
    for (const CommandLetter& letter : kCommandLetters) {
        if (key == letter.key) {
            menu.command.assign(letter.command);
            handOff();
        }
    }
}
