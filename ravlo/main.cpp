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
#include "line/serialline.h"
#include "loop.h"
#include "places.h"
#include "programend.h"
#include "sessions/session.h"

namespace {

constexpr const char* kUsage =
    "usage: ravlo [--plain] --local\n"
    "       ravlo [--plain] --ssh [user@]host [ssh options]\n"
    "       ravlo [--plain] port baudrate\n"
    "  --plain: the menus as numbered plain lines (screen readers, any terminal)\n"
    "  port: the modem's serial port, 1-4 (RAVLO_PORT<N> names its device, else /dev/ttyS<N-1>)\n"
    "  baudrate: 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200\n";

const Session* session = nullptr;

void letGo() {
    if (session != nullptr) session->close();
    restoreTerminalModes();
}

[[noreturn]] void usage(int status) {
    std::fputs(kUsage, status == 0 ? stdout : stderr);
    std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        usage(0);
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
    if (!local && !ssh && !line) usage(2);

    holdSignals();
    Places places;
    char failure[512];
    if (!findPlaces(places, failure, sizeof failure)) {
        std::fprintf(stderr, "ravlo: %s\n", failure);
        return 1;
    }
    mkdir(places.downloads, 0700);
    // Programs run from the menu know they run under it, so that a login
    // profile does not start a second menu.
    setenv("RAVLO_SESSION", local ? "local" : ssh ? "ssh" : "line", 1);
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
    std::printf("ravlo: menu data from %s, navmenu runs in %s, commands go to %s.\n", places.data,
                places.run, session->description);
    runLauncher(*session, places);
    endProgram(0);
}
