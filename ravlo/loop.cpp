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
#include "programend.h"
#include "screens/filebox.h"
#include "screens/notice.h"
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
    if (!isFile(kYourInfoFileName)) return mail;
    openRead(file, kYourInfoFileName);
    for (int line = kInfoUserId; line <= kInfoMail; ++line) readLine(file, mail);
    closeFile(file);
    return mail;
}

void sayNavmenuEnd(const ChildEnd& end) {
    char text[kReasonMax];
    if (!end.exited) {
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
void report(const Outcome& outcome) {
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
    if (outcome.ending != Ending::Ran) return report(outcome);
    char quoted[40];
    quoteCommand(command, quoted);
    char text[kReasonMax];
    std::snprintf(text, sizeof text, "ravlo: %s ended.", quoted);
    sayAndWait(text);
}

void runFtp(const Session& session, const HandOff& handOff) {
    BoundedText<kAnswerMax - 1> mail = mailAddress();
    if (mail.empty()) {
        sayAndWait("ravlo: ftp needs your e-mail (YOURINFO.$$$): run setup first.");
        return;
    }
    std::string_view offer(handOff.offer, static_cast<size_t>(handOff.offerLength));
    report(session.runFtp({handOff.command, static_cast<size_t>(handOff.length)},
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

// The main menu; false when the user chose to log out.
bool runMainMenu(const Places& places, int count, int& current) {
    beginOwnScreen();
    MainMenuChoice chosen = runRoomsMenu(rooms, count, current);
    if (chosen.choice == MainChoice::FileBox) runFileBox(places.downloads);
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
    for (;;) {
        if (count > 0) writeRoom(rooms[current]);
        unlink(kCommandFileName);  // an old one must never be taken for this run's
        ChildEnd end = runNavmenu(places);
        if (!end.exited || end.status != 0) {
            sayNavmenuEnd(end);
            continue;
        }
        HandOff handOff = readHandOff();
        std::string_view command(handOff.command, static_cast<size_t>(handOff.length));
        if (!handOff.present) {
            sayAndWait("ravlo: navmenu handed off no command (no TEMPFILE.$$$).");
        } else if (handOff.tooLong) {
            sayAndWait("ravlo: command line over 255 characters; nothing ran.");
        } else if (command.empty()) {
            sayAndWait("ravlo: the command line is empty; nothing ran.");
        } else if (command == kMainMenuCommand) {
            if (!runMainMenu(places, count, current)) return;
        } else if (command == kFileBoxCommand) {
            beginOwnScreen();
            runFileBox(places.downloads);
            endOwnScreen();
        } else if (command == kLogoutCommand) {
            return;
        } else if (handOff.ftp) {
            runFtp(session, handOff);
        } else {
            reportCommand(session.runCommand(command), command);
        }
    }
}
