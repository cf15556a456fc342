#include "loop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "children.h"
#include "console.h"
#include "directory/grammar.h"
#include "linefile.h"
#include "nesting.h"
#include "newsreader.h"
#include "programend.h"
#include "screens/filebox.h"
#include "screens/notice.h"
#include "screens/ownscreen.h"
#include "screens/roomsmenu.h"
#include "sessions/ftplogin.h"
#include "sessions/outcome.h"

namespace {

LineFile file;
RoomName rooms[kRoomsMax];

// LineFile ends the program on a missing file; these may be missing.
bool isFile(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

void writeRoom(const RoomName& room) {
    openWrite(file, kRoomFileName);
    writeLine(file, room.name);
    closeFile(file);
}

// The user's e-mail address: YOURINFO.$$$'s second line; empty when the file
// is missing or short.
BoundedText<kAnswerMax - 1> mailAddress() {
    BoundedText<kAnswerMax - 1> mail;
    // Unreadable, it would end ravlo with a run-time error: it is as missing.
    if (!isFile(kYourInfoFileName) || access(kYourInfoFileName, R_OK) != 0) return mail;
    openRead(file, kYourInfoFileName);
    for (int line = kInfoUserId; line <= kInfoMail; ++line) readLine(file, mail);
    closeFile(file);
    return mail;
}

void sayNavmenuEnd(const ChildEnd& end) {
    char text[kReasonMax];
    if (!end.exited) {
        // A menu ended by a signal left its last screen, with the cursor
        // anywhere in it: the line goes on a cleared screen, not into it.
        beginOwnScreen();
        endOwnScreen();
        std::snprintf(text, sizeof text, "ravlo: navmenu was ended by SIG%s.",
                      sigabbrev_np(end.signal));
    } else if (end.status == kStatusBreak) {
        std::snprintf(text, sizeof text,
                      "ravlo: navmenu was interrupted; Ctrl-C again leaves ravlo.");
    } else if (end.status == kStatusInputEnded) {
        std::snprintf(text, sizeof text, "ravlo: navmenu's input ended.");
    } else if (end.status < 128) {
        std::snprintf(text, sizeof text, "ravlo: navmenu ended with run-time error %d (see above).",
                      end.status);
    } else {
        std::snprintf(text, sizeof text, "ravlo: navmenu ended with status %d.", end.status);
    }
    sayAndWait(text);
}

// Says how the command ended, when it did not go well; a lost connection
// ends ravlo.
void reportOutcome(const Outcome& outcome) {
    if (outcome.ending == Ending::Ran) return;
    char text[kReasonMax + 16];
    std::snprintf(text, sizeof text, "ravlo: %s", outcome.reason);
    sayAndWait(text);
    if (outcome.ending == Ending::Lost) endProgram(1);
}

// A command that went well waits for a key too: the menu's screen would
// otherwise wipe what it wrote (finger's answer, a command typed at the
// manual prompt) before it could be read.
void reportCommand(const Outcome& outcome, std::string_view command) {
    if (outcome.ending != Ending::Ran) return reportOutcome(outcome);
    char quoted[40];
    quoteCommand(command, quoted);
    char text[kReasonMax];
    std::snprintf(text, sizeof text, "ravlo: %s ended.", quoted);
    sayAndWait(text);
}

// A command line on the host, noted while it runs (see nesting.h).
Outcome runMarked(const Session& session, std::string_view command) {
    markRunning(command);
    Outcome outcome = session.runCommand(command);
    clearRunning();
    return outcome;
}

void runFtp(const Session& session, const HandOff& handOff) {
    BoundedText<kAnswerMax - 1> mail = mailAddress();
    if (mail.empty()) {
        sayAndWait("ravlo: ftp needs your e-mail (YOURINFO.$$$): run ravlo --setup.");
        return;
    }
    std::string_view offer(handOff.offer, static_cast<size_t>(handOff.offerLength));
    reportOutcome(session.runFtp({handOff.command, static_cast<size_t>(handOff.length)},
                                 ftpAnswersFor(offer, mail)));
}

// navmenu, on its plain lines when they were asked for: told by a terminal
// type that cannot place the cursor, for its run alone (navmenu reads no
// arguments; the commands ravlo runs keep the terminal's own type).
ChildEnd runNavmenu(const Places& places) {
    const char* argv[] = {places.navmenu, nullptr};
    if (chosenConsoleFace() != ConsoleFace::kLines) return runChild(argv, nullptr);
    static char plainTerm[] = "TERM=dumb";
    char* found = nullptr;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "TERM=", 5) == 0) found = *entry;
    putenv(plainTerm);
    ChildEnd end = runChild(argv, nullptr);
    if (found != nullptr) {
        putenv(found);
    } else {
        unsetenv("TERM");
    }
    return end;
}

// A chosen group, in a reader the host has: the handed-off line as it
// stands when its reader is there (or the host cannot be asked), else the
// first reader of the list the host holds, said in one line.
void runNews(const Session& session, const Places& places, std::string_view command,
             std::string_view reader, std::string_view group) {
    char site[kReaderWordMax + 1];
    firstLineOf(places.data, kReaderFileName, site, sizeof site);
    std::string_view siteReader = isShellWord(site) && reader != site ? site : "";
    char script[400], answer[1024];
    if (!readerProbe(reader, siteReader, script, sizeof script) ||
        !session.ask(script, answer, sizeof answer))
        return reportCommand(runMarked(session, command), command);
    ReaderPlan plan = planReader(reader, siteReader, group, answer);
    if (plan.kind == ReaderPlan::AsHandedOff)
        return reportCommand(runMarked(session, command), command);
    if (plan.kind == ReaderPlan::None) return sayAndWait(plan.said);
    sayLine(plan.said);
    reportCommand(runMarked(session, plan.command), plan.command);
}

// The main menu; false when the user chose to log out.
bool runMainMenu(const Session& session, const Places& places, int count, int& current) {
    beginOwnScreen();
    MainMenuChoice chosen = runRoomsMenu(rooms, count, current);
    if (chosen.choice == MainChoice::FileBox) runFileBox(places.downloads, session.upload);
    endOwnScreen();
    if (chosen.choice == MainChoice::Room) current = chosen.room;
    return chosen.choice != MainChoice::LogOut;
}

}  // namespace

HandOff readHandOff() {
    HandOff handOff;
    if (!isFile(kCommandFileName)) return handOff;
    handOff.present = true;
    openRead(file, kCommandFileName);
    char line[kCommandMax + 2];
    int length = readLineInto(file, line, static_cast<int>(sizeof line));
    for (int i = 0; i < length; ++i) {
        if (line[i] == '\n' || line[i] == '\0') {
            length = i;
            break;
        }
    }
    handOff.tooLong = length > kCommandMax;
    if (!handOff.tooLong) {
        std::memcpy(handOff.command, line, static_cast<size_t>(length));
        handOff.length = length;
    }
    handOff.offerLength = readLineInto(file, handOff.offer, kCommandMax);
    handOff.ftp = isFtpCommand(std::string_view(handOff.command, handOff.length));
    closeFile(file);
    return handOff;
}

int currentRoom(const RoomName* list, int count) {
    if (!isFile(kRoomFileName)) return 0;
    BoundedText<40> name;
    openRead(file, kRoomFileName);
    readLine(file, name);
    closeFile(file);
    for (int i = 0; i < count; ++i)
        if (list[i].name == name) return i;
    return 0;
}

void runLauncher(const Session& session, const Places& places) {
    int count = isFile(kDirectoryFileName) ? listRooms(kDirectoryFileName, rooms, kRoomsMax) : 0;
    if (count > kRoomsMax) count = kRoomsMax;
    int current = currentRoom(rooms, count);
    int failedStarts = 0;  // run-time errors in a row, nothing handed off between them
    for (;;) {
        if (count > 0) writeRoom(rooms[current]);
        unlink(kCommandFileName);  // an old one must never be taken for this run's
        ChildEnd end = runNavmenu(places);
        bool runTimeError = end.exited && end.status > 0 && end.status < 128;
        failedStarts = runTimeError ? failedStarts + 1 : 0;
        // A file navmenu reads before its first screen that is missing
        // fails every run alike: a login must not loop on it.
        char problem[kPathMax + 160];
        if (failedStarts >= 2 && startupProblem(places, problem, sizeof problem)) {
            sayLine(problem);
            endProgram(1);
        }
        if (!end.exited || end.status != 0) {
            sayNavmenuEnd(end);
            continue;
        }
        HandOff handOff = readHandOff();
        std::string_view command(handOff.command, static_cast<size_t>(handOff.length));
        char reader[kReaderWordMax + 1];  // as navmenu read it for this run
        firstLineOf(places.run, kReaderFileName, reader, sizeof reader);
        std::string_view group;
        if (!handOff.present) {
            sayAndWait("ravlo: navmenu handed off no command (no TEMPFILE.$$$).");
        } else if (handOff.tooLong) {
            sayAndWait("ravlo: command line over 255 characters; nothing ran.");
        } else if (command.empty()) {
            sayAndWait("ravlo: the command line is empty; nothing ran.");
        } else if (command == kMainMenuCommand) {
            if (!runMainMenu(session, places, count, current)) return;
        } else if (command == kFileBoxCommand) {
            beginOwnScreen();
            runFileBox(places.downloads, session.upload);
            endOwnScreen();
        } else if (command == kLogoutCommand) {
            return;
        } else if (handOff.ftp) {
            runFtp(session, handOff);
        } else if (isNewsRead(command, reader, group)) {
            runNews(session, places, command, reader, group);
        } else {
            reportCommand(runMarked(session, command), command);
        }
    }
}
