// checkdata: checks the menu's data files the way the menu reads them: the
// directory file sample.txt, the hierarchy listings PART1, PART2, GEN1 and
// GEN2, CURROOM.$$$ and READER.$$$, and YOURINFO.$$$ when present. The files are edited by hand and
// their format fails silently (a stray "-" in column 3, a service word in columns 25 to 30 of an
// offer, "offers:" in an entry, a capital in a section header), so every such line is reported, in
// the form compilers use, with what the menu will make of it.
//
// The files are read through the menu's own line files (200-character
// working line, CR or CR LF line ends, Ctrl-Z ends a file), and the menu's
// own loaders are run on every room, department, hierarchy and group filter
// that the data names, in a scratch directory that links to the files and
// holds a CURROOM.$$$ for each room in turn. The data directory is only read.
//
// Room header lines: the menu knows a room only by the name in CURROOM.$$$,
// so the checker finds the rooms by the rule of directory/roomlist.h, which
// the launcher's rooms menu follows too. A candidate between two blocks is
// only warned about, since it may be a comment.
//
// Errors are findings where the menu shows something wrong or nothing where
// the data evidently meant something; warnings are findings that are
// suspicious but may be meant. Exit status: 0 without errors, 1 with errors,
// 2 on a usage error (one line) or when the checker cannot run.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "checkdata/clients.h"
#include "checkdata/diagnostics.h"
#include "checkdata/files.h"
#include "checkdata/listings.h"
#include "checkdata/rooms.h"
#include "checkdata/sample.h"
#include "checkdata/setupfiles.h"
#include "checkdata/uselists.h"
#include "linefile.h"
#include "options.h"

using namespace checkdata;

namespace {

constexpr const char* kTool = "checkdata";

constexpr const char* kUsage =
    "Usage: checkdata [DIR]\n"
    "       checkdata --site [DIR]\n"
    "       checkdata --help | --version\n"
    "\n"
    "Checks the menu's data files in DIR (the current directory by default):\n"
    "the directory file sample.txt, the hierarchy listings PART1, PART2, GEN1\n"
    "and GEN2, the current room CURROOM.$$$ and the newsreader READER.$$$, which\n"
    "the menu cannot start without, and setup's YOURINFO.$$$ when it is there.\n"
    "Names are matched as the menu matches them: exactly first, then ignoring\n"
    "case. Nothing is written to DIR.\n"
    "\n"
    "Every finding is one line on standard error, in the form editors jump to:\n"
    "    FILE:LINE: error: WHAT (\"TEXT\"): WHAT THE MENU DOES\n"
    "    FILE:LINE: warning: ...\n"
    "LINE counts line feeds, as editors do. Quoted texts show control and\n"
    "non-ASCII characters as \\t, \\r, \\n or \\xNN and are cut at 50 characters.\n"
    "An error is a line that the menu shows wrongly or not at all; a warning is\n"
    "one that is suspicious but may be meant. After ten findings of one kind in\n"
    "a file (line ends, long lines, tabs, mentions) one more line says how many\n"
    "were left out. A summary line goes to standard output.\n"
    "\n"
    "Rooms: the menu finds a room by the name in CURROOM.$$$ alone, as the first\n"
    "line of sample.txt that contains it. The checker takes as a room header the\n"
    "last line before a department line (\"-\" in column 3) or a \"+++\" line\n"
    "that is outside every room and use list and is not blank, not a\n"
    "department, offers, \"+++\", \"beginuse\", \"end.\" or service line.\n"
    "Earlier such lines are free text. A room's name is its header line's first\n"
    "40 characters; its part runs to its first \"+++\" line; the \"beginuse\" line\n"
    "after that opens its use list, up to the first line containing \"end.\"\n"
    "(a \"beginuse\" before the room's first department line opens a use list\n"
    "inside its part). Such a line after a room's blocks and its use list, when\n"
    "a department line follows, heads the next room, and the room before it\n"
    "lacks its \"+++\"; between two blocks it is only warned about. CURROOM.$$$\n"
    "must name a room by that rule.\n"
    "\n"
    "READER.$$$ must hold one line, rn or trn; YOURINFO.$$$ five lines, the\n"
    "fourth 8N1 or 7E1.\n"
    "\n"
    "Newsreader commands are measured with the reader trn.\n"
    "\n"
    "--site checks a site directory (such as /etc/navmenu), which ravlo links\n"
    "into every user's own: CURROOM.$$$ and READER.$$$ may be missing there (ravlo\n"
    "writes the one and setup each user's own other), a user's file found there\n"
    "is reported, and so is every kind of entry whose client program (telnet,\n"
    "gopher, ftp, finger, mail, lynx, a newsreader) this host lacks.\n"
    "\n"
    "Exit status: 0 when no error was found (warnings allowed), 1 when an error\n"
    "was found, 2 on a usage error or when DIR cannot be read.\n";

bool siteMode = false;  // --site

struct MenuEnded {
    int status;
};
[[noreturn]] void menuEnded(int status) { throw MenuEnded{status}; }

// What the menu does without file `f`, and who writes it.
const char* missingFile(int f) {
    switch (f) {
        case kSampleFile:
            return "file not found: the menu ends at start-up with run-time error 2";
        case kRoomFile:
            return "file not found: the menu ends at start-up with run-time error 2 (the "
                   "launcher writes it before it starts the menu)";
        case kReaderFile:
            return "file not found: the menu ends at start-up with run-time error 2 (setup "
                   "writes it)";
        default:
            return "file not found: choosing a hierarchy of this listing ends the menu with "
                   "run-time error 2";
    }
}

// What the menu does with file `f` when a directory, FIFO, device or socket
// stands in its place.
std::string notAFile(int f) {
    return std::string("not a regular file (a directory, FIFO, device or socket): ") +
           (f >= kPart1 && f <= kGen2 ? "choosing a hierarchy of this listing ends the menu"
                                      : "the menu ends at start-up") +
           " with run-time error 5, reading nothing of it";
}

// Finds and reads every data file of directory `root`, shown as `shownDir`.
void readFiles(const std::string& root, const std::string& shownDir) {
    for (int f = 0; f < kFileCount; ++f) {
        DataFile& data = files[f];
        data.present = findFile(root, kFileNames[f], data.diskPath);
        struct stat info;
        bool inPlace = !data.present && stat(data.diskPath.c_str(), &info) == 0;
        std::string onDisk = data.diskPath.substr(data.diskPath.rfind('/') + 1);
        data.shown = shownDir + (data.present || inPlace ? onDisk : std::string(kFileNames[f]));
        if (siteMode && data.present && (f == kRoomFile || f == kInfoFile)) {
            // Linked into every user's directory, a YOURINFO.$$$ here would
            // hand one user's address to all.
            reportEditor(f, 0, f == kInfoFile ? Severity::Error : Severity::Warning,
                         f == kInfoFile ? "each user's own file in the site directory: every "
                                          "user would log in to ftp with its e-mail address "
                                          "(remove it; setup writes each user's)"
                                        : "each user's own file in the site directory: ravlo "
                                          "writes every user's own and never reads this one");
        }
        if (data.present) {
            readDataFile(f);
        } else if (siteMode && (f == kRoomFile || f == kReaderFile)) {
            continue;  // each user's own, or setup's
        } else if (f != kInfoFile) {
            reportEditor(f, 0, Severity::Error, inPlace ? notAFile(f) : missingFile(f));
        }
    }
}

// Every check, in the order the findings depend on each other.
void checkFiles() {
    // A file of LF-ended lines is one line to the menu: its one finding says so.
    for (int f = kPart1; f <= kGen2; ++f)
        if (files[f].present && !files[f].lfOnly) scanListing(f);
    for (Section& section : sections) checkSection(section);
    if (files[kSampleFile].present && !files[kSampleFile].lfOnly) {
        scanSample();
        checkRooms();
        checkDepartments();
        for (const Room& room : rooms)
            if (room.header > 0 && room.use.begin > 0 && firstContaining(room.name) == room.header)
                checkUseList(room.use, &room);
    }
    checkCurrentRoom();
    for (const Section& section : sections) checkFilters(section);
    checkReader();
    checkUserInfo();
    if (siteMode) checkClients();
}

int run(const std::string& dir, const std::string& shownDir) {
    char* absolute = realpath(dir.c_str(), nullptr);
    struct stat info;
    if (absolute == nullptr || stat(absolute, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "checkdata: %s: not a directory that can be read\n", dir.c_str());
        std::free(absolute);
        return 2;
    }
    std::string root = absolute;
    std::free(absolute);

    readFiles(root, shownDir);

    if (!makeScratch()) {
        std::fprintf(stderr, "checkdata: cannot make a scratch directory: %s\n",
                     std::strerror(errno));
        removeScratch();
        return 2;
    }
    setProgramEndHook(menuEnded);
    try {
        checkFiles();
    } catch (const MenuEnded& ended) {
        std::fprintf(stderr, "checkdata: internal error: a loader ended the menu (status %d)\n",
                     ended.status);
        removeScratch();
        return 2;
    }
    removeScratch();

    int errors = printDiagnostics();
    int warnings = static_cast<int>(diagnostics.size()) - errors;
    std::printf(
        "checkdata: %d rooms, %d departments, %d entries, %d topics, %d sections, %d groups "
        "checked: %d errors, %d warnings\n",
        counts.rooms, counts.departments, counts.entries, counts.topics, counts.sections,
        counts.groups, errors, warnings);
    return errors > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    enum { kHelp = 'h', kVersion = 256, kSite };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"site", no_argument, nullptr, kSite},
        {nullptr, 0, nullptr, 0},
    };
    for (int c; (c = nextOption(kTool, argc, argv, "h", kOptions)) != -1;) {
        if (c == kHelp) printHelp(kUsage);
        if (c == kSite) {
            siteMode = true;
            continue;
        }
        printVersion(kTool);
    }
    if (argc - optind > 1) usageError(kTool, std::string("unexpected operand ") + argv[optind + 1]);
    std::string dir = optind < argc ? argv[optind] : ".";
    std::string shown = optind < argc ? dir : "";
    if (!shown.empty() && shown.back() != '/') shown += '/';
    return run(dir, shown);
}
