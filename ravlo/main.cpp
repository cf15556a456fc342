// ravlo: the menu in front of a shell account, locally, over ssh or over a
// dial-up line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "children.h"
#include "console.h"
#include "heldsignals.h"
#include "keeper.h"
#include "line/serialline.h"
#include "loop.h"
#include "nesting.h"
#include "places.h"
#include "programend.h"
#include "screens/notice.h"
#include "sessions/session.h"
#include "ttyowner.h"

namespace {

constexpr const char* kUsage =
    "usage: ravlo [--plain] --local\n"
    "       ravlo [--plain] --ssh [user@]host [ssh options]\n"
    "       ravlo [--plain] port baudrate\n"
    "       ravlo --setup | --version | --help\n"
    "  --plain: the menus as numbered plain lines (screen readers, any terminal)\n"
    "  port: the modem's serial port, 1-4 (RAVLO_PORT<N> names its device, else /dev/ttyS<N-1>)\n"
    "  baudrate: 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200\n"
    "  --setup: asks setup's questions again; the answers are kept where navmenu runs\n";

const Session* session = nullptr;

void letGo() {
    clearRunning();
    if (session != nullptr) session->close();
    stopKeeper();
    giveUserTerminalBack();
}

[[noreturn]] void usage(int status) {
    std::fputs(kUsage, status == 0 ? stdout : stderr);
    std::exit(status);
}

// `path` with the home directory as ~, for a line that must stay short.
const char* shown(const char* path) {
    static char out[kPathMax + 2];
    const char* home = std::getenv("HOME");
    size_t length = home != nullptr ? std::strlen(home) : 0;
    if (length > 1 && std::strncmp(path, home, length) == 0 && path[length] == '/') {
        std::snprintf(out, sizeof out, "~%s", path + length);
        return out;
    }
    return path;
}

// Runs setup in navmenu's directory, where ravlo and navmenu read its
// answers, and says where they are kept. False when setup gave none.
bool askAnswers(const Places& places, bool thenMenu) {
    if (places.setup[0] == '\0') {
        std::fprintf(stderr, "ravlo: setup (navmenu-setup) is neither beside ravlo nor on PATH.\n");
        return false;
    }
    const char* argv[] = {places.setup, nullptr};
    ChildEnd end = runChild(argv, places.run);
    char text[kPathMax + 96];
    if (!end.exited || end.status != 0 || answersMissing(places)) {
        std::snprintf(text, sizeof text,
                      "ravlo: setup ended without your answers; ravlo --setup asks again.");
        if (thenMenu)
            sayAndWait(text);
        else
            sayLine(text);
        return false;
    }
    std::snprintf(text, sizeof text,
                  "ravlo: your answers are kept in %s; ravlo --setup asks again.",
                  shown(places.run));
    if (thenMenu)
        sayWholeAndWait(text);
    else
        sayLine(text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        usage(0);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("ravlo (navmenu) %s\n", NAVMENU_VERSION);
        return 0;
    }
    bool setupOnly = argc == 2 && std::strcmp(argv[1], "--setup") == 0;
    // Plain lines on any terminal; without --plain, where it cannot place the cursor.
    bool plain = argc >= 2 && std::strcmp(argv[1], "--plain") == 0;
    if (plain) {
        --argc;
        ++argv;
    }
    chooseConsoleFace(plain ? ConsoleFace::kLines : ConsoleFace::kScreenOrLines);
    bool local = argc == 2 && std::strcmp(argv[1], "--local") == 0;
    bool ssh = argc >= 3 && std::strcmp(argv[1], "--ssh") == 0 && argv[2][0] != '-';
    LineChoice dialUp;
    bool line = argc == 3 && !ssh && parseLineChoice(argv[1], argv[2], dialUp);
    if (!local && !ssh && !line && !setupOnly) usage(2);

    holdSignals();
    startKeeper();
    Places places;
    char failure[512];
    if (!findPlaces(places, failure, sizeof failure)) {
        std::fprintf(stderr, "ravlo: %s\n", failure);
        return 1;
    }
    if (setupOnly) return askAnswers(places, false) ? 0 : 1;
    char nested[200];
    if (insideRunningSession(nested, sizeof nested)) {
        std::printf("%s\n", nested);
        return 1;
    }
    // The first start: setup's answers, where they will be read, before the
    // first menu (the line dials with them). Keys from a pipe are the menu's
    // (a script), so setup asks only at a terminal.
    if (answersMissing(places) && isatty(STDIN_FILENO)) askAnswers(places, true);
    mkdir(places.downloads, 0700);
    // Programs run from the menu know they run under it, so that a login
    // profile does not start a second menu.
    setenv("RAVLO_SESSION", local ? "local" : ssh ? "ssh" : "line", 1);
    noteEntries(local);
    if (local) {
        session = openLocalSession(places.downloads);
    } else if (line) {
        Outcome failure;
        session = openLineSession(dialUp.port, dialUp.rate, places.run, places.downloads, failure);
        if (session == nullptr) {
            std::fprintf(stderr, "ravlo: %s\n", failure.reason);
            return 1;
        }
    } else {
        Outcome lost;
        session = openSshSession(argv[2], argv + 3, argc - 3, lost);
        if (session == nullptr) {
            std::fprintf(stderr, "ravlo: %s\n", lost.reason);
            return 1;
        }
    }
    setProgramCleanup(letGo);
    if (chdir(places.run) != 0) {
        std::fprintf(stderr, "ravlo: cannot enter %s: %s\n", places.run, std::strerror(errno));
        endProgram(1);
    }
    if (places.notice[0] != '\0') sayWholeAndWait(places.notice);  // the site must mend it
    std::printf("ravlo: menu data from %s, navmenu runs in %s, commands go to %s.\n", places.data,
                places.run, session->description);
    runLauncher(*session, places);
    endProgram(0);
}
