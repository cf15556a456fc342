// checkdata: checks the menu's data files the way the menu reads them: the
// directory file sample.txt, the hierarchy listings PART1, PART2, GEN1 and
// GEN2, and CURROOM.$$$ when present. The files are edited by hand and their
// format fails silently (a stray "-" in column 3, a service word in columns
// 25 to 30 of an offer, "offers:" in an entry, a capital in a section header),
// so every such line is reported, in the form compilers use, with what the
// menu will make of it.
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
// 2 on a usage error or when the checker cannot run.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core.h"
#include "directory/roomlist.h"
#include "directory/rooms.h"
#include "directory/topics.h"
#include "linefile.h"

namespace {

constexpr const char* kUsage =
    "Usage: checkdata [DIR]\n"
    "       checkdata --help\n"
    "\n"
    "Checks the menu's data files in DIR (the current directory by default):\n"
    "the directory file sample.txt, the hierarchy listings PART1, PART2, GEN1\n"
    "and GEN2, and CURROOM.$$$ when it is there. Names are matched as the menu\n"
    "matches them: exactly first, then ignoring case. Nothing is written to DIR.\n"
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
    "lacks its \"+++\"; between two blocks it is only warned about. CURROOM.$$$,\n"
    "when present, must name a room by that rule.\n"
    "\n"
    "Newsreader commands are measured with the reader trn.\n"
    "\n"
    "Exit status: 0 when no error was found (warnings allowed), 1 when an error\n"
    "was found, 2 on a usage error or when DIR cannot be read.\n";

// ---- Files and lines ----

enum FileId { kSampleFile, kRoomFile, kPart1, kPart2, kGen1, kGen2, kFileCount };
constexpr const char* kFileNames[kFileCount] = {kDirectoryFileName,      kRoomFileName,
                                                kListingNames[0].data(), kListingNames[1].data(),
                                                kListingNames[2].data(), kListingNames[3].data()};

enum class LineEnd { CrLf, Cr, None };

struct Line {
    std::string text;    // the first 200 characters: what every match and field sees
    int length = 0;      // of the whole line
    int editorLine = 0;  // where an editor shows the line's start
};

struct DataFile {
    std::string shown;     // the name diagnostics give
    std::string diskPath;  // absolute
    bool present = false;
    bool lfOnly = false;      // every line ends with LF alone: one line to the menu
    std::vector<Line> lines;  // lines[0] is line 1
};

DataFile files[kFileCount];

// ---- Diagnostics ----

enum class Severity { Error, Warning };

struct Diagnostic {
    int file;
    int line;  // an editor line; 0 for the file as a whole
    Severity severity;
    std::string text;
};

std::vector<Diagnostic> diagnostics;

// Findings of which a file may hold thousands: reported ten times, then counted.
enum Kind { kLfAlone, kCrAlone, kLongLine, kTab, kMention, kLongCommand, kKindCount };
constexpr int kShownPerKind = 10;
struct Held {
    int count = 0;
    int firstLine = 0;  // of the first one not shown
    Severity severity = Severity::Warning;
    const char* what = "";
};
Held held[kFileCount][kKindCount];

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// "1 topic", "2 topics"; a noun in -y takes -ies.
std::string plural(int count, std::string_view noun) {
    std::string word(noun);
    if (count != 1) {
        if (!word.empty() && word.back() == 'y') word.replace(word.size() - 1, 1, "ie");
        word += 's';
    }
    return format("%d %s", count, word.c_str());
}

void reportEditor(int file, int editorLine, Severity severity, std::string text) {
    diagnostics.push_back({file, editorLine, severity, std::move(text)});
}

// The editor line of line `n` (1-based) of `file`.
int editorLine(int file, int n) {
    const std::vector<Line>& lines = files[file].lines;
    if (n >= 1 && n <= static_cast<int>(lines.size())) return lines[n - 1].editorLine;
    return n;
}

void report(int file, int n, Severity severity, std::string text) {
    reportEditor(file, editorLine(file, n), severity, std::move(text));
}
void error(int file, int n, std::string text) { report(file, n, Severity::Error, text); }
void warning(int file, int n, std::string text) { report(file, n, Severity::Warning, text); }

// `what` names the kind in the closing count ("lines that end with LF alone").
void reportHeld(int file, int editorLine, Kind kind, Severity severity, const char* what,
                std::string text) {
    Held& h = held[file][kind];
    if (++h.count <= kShownPerKind) {
        reportEditor(file, editorLine, severity, std::move(text));
        return;
    }
    if (h.count == kShownPerKind + 1) {
        h.firstLine = editorLine;
        h.severity = severity;
        h.what = what;
    }
}

void reportHeldCounts() {
    for (int f = 0; f < kFileCount; ++f)
        for (const Held& h : held[f])
            if (h.count > kShownPerKind)
                reportEditor(f, h.firstLine, h.severity,
                             format("%d more %s from here on (not listed)", h.count - kShownPerKind,
                                    h.what));
}

// A text as a quoted excerpt: control and non-ASCII bytes escaped, cut.
std::string quote(std::string_view text, size_t limit = 50) {
    std::string out = "\"";
    size_t shown = std::min(text.size(), limit);
    for (size_t i = 0; i < shown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7F)
                    out += format("\\x%02X", c);
                else
                    out += static_cast<char>(c);
        }
    }
    out += text.size() > limit ? "\"..." : "\"";
    return out;
}

std::string quote(const std::string& text, size_t limit = 50) {
    return quote(std::string_view(text), limit);
}

// ---- Text helpers (columns count from 1, as the menu counts them) ----

char at(std::string_view line, int column) {
    return column >= 1 && column <= static_cast<int>(line.size()) ? line[column - 1] : '\0';
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The first column at or after `from` that is not a blank; 0 when none.
int firstText(std::string_view line, int from = 1) {
    for (int c = std::max(from, 1); c <= static_cast<int>(line.size()); ++c)
        if (line[c - 1] != ' ') return c;
    return 0;
}

// The text from column `from` to the line's end.
std::string_view from(std::string_view line, int column) {
    return copyText(line, column, INT_MAX / 2);
}

std::string_view trimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view trim(std::string_view text) {
    text = trimRight(text);
    size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// `text` as it stands from its first non-blank column: `column 26: "..."`.
std::string excerpt(std::string_view line, int fromColumn = 1) {
    int c = firstText(line, fromColumn);
    if (c == 0) return "(blank)";
    return format("column %d: ", c) + quote(from(line, c));
}

// ---- The grammar of sample.txt ----

// The service word that lies within columns 25 to 30 and the column it
// begins in; empty when the line is no service line.
struct ServiceWord {
    std::string_view word;
    int column = 0;
};
ServiceWord serviceWord(std::string_view l) {
    std::string_view field = serviceField(l);
    ServiceWord best;
    for (std::string_view word : kServiceWords) {
        int p = findText(word, field);
        if (p > 0 && (best.column == 0 || 24 + p < best.column)) best = {word, 24 + p};
    }
    return best;
}

// The service word the text begins with, if any.
std::string_view leadingServiceWord(std::string_view text) {
    for (std::string_view word : kServiceWords)
        if (text.substr(0, word.size()) == word) return word;
    return {};
}

// ---- Hierarchies ----

// "alt, bionet, ..., talk", for messages.
std::string hierarchyList() {
    std::string list;
    for (const Hierarchy& hierarchy : kHierarchies)
        list += (list.empty() ? "" : ", ") + std::string(hierarchy.name);
    return list;
}

// The listing the menu opens for `name`, or -1.
int listingFileOf(std::string_view name) {
    std::string_view listing = listingOf(name);
    for (int f = kPart1; f <= kGen2; ++f)
        if (listing == kFileNames[f]) return f;
    return -1;
}

bool isHierarchyName(std::string_view name) { return !listingOf(name).empty(); }

// ---- What ENTER does on a topic line ----

struct Selection {
    TopicKind choice = TopicKind::None;
    std::string prefix;   // the hierarchy
    std::string target;   // group filter, or the group's name for the newsreader
    std::string refused;  // None: the name before the blank, no newsgroup's, not handed off
};

// The news pane's reading of a stored topic line (its first 100 characters).
Selection select(std::string_view text) {
    TopicReading reading = readTopicLine(copyText(text, 1, kTopicWidth));
    std::string prefix(reading.prefix.view());
    switch (reading.kind) {
        case TopicKind::GroupListing:
            return {reading.kind, prefix, std::string(reading.filter.view()), {}};
        case TopicKind::Newsreader:
            return {reading.kind, prefix, std::string(reading.name), {}};
        case TopicKind::SubHierarchy:
            return {reading.kind, std::string(BoundedText<10>(reading.name).view()), {}, {}};
        case TopicKind::None:
            return {reading.kind, prefix, {}, std::string(reading.name)};
    }
    return {};
}

// Why `name` is no newsgroup's name: the first character that none holds,
// or else its first one, which no name begins with.
std::string whyNoGroupName(std::string_view name) {
    size_t at = 0;
    while (at < name.size() && isNewsgroupName(std::string{'a', name[at]})) ++at;
    if (at == name.size()) return format("it begins with %s", quote(name.substr(0, 1)).c_str());
    return format("it holds %s", quote(name.substr(at, 1)).c_str());
}

constexpr std::string_view kReader = "trn";
constexpr int kCommandWidth = 60;

// ---- Reading a file: raw bytes for the line ends, the line file for lines ----

LineFile lineFile;

// Splits `bytes` as the line file does (a line ends at CR, an LF right
// after it belongs to the line end, Ctrl-Z ends the file), reporting the line
// ends that the menu reads differently from an editor, and gives each line's
// start, length, end and editor line.
struct RawLine {
    size_t start;
    int length;
    int editorLine;
    LineEnd end;
};
std::vector<RawLine> splitLines(int file, const std::string& bytes) {
    std::vector<RawLine> lines;
    std::vector<int> lfLines;  // editor lines that end with LF alone
    size_t pos = 0;
    int editor = 1;
    int crs = 0;
    bool ctrlZ = false;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != 26) ++end;
        RawLine raw{pos, static_cast<int>(end - pos), editor, LineEnd::None};
        for (size_t k = pos; k < end; ++k)
            if (bytes[k] == '\n') lfLines.push_back(editor++);
        if (end == bytes.size()) {
            if (end > pos) lines.push_back(raw);
            break;
        }
        if (bytes[end] == 26) {
            ctrlZ = true;
            if (end > pos) lines.push_back(raw);
            size_t rest = bytes.find_first_not_of(std::string_view(" \t\r\n\x1a", 5), end + 1);
            if (rest != std::string::npos)
                reportEditor(file, editor, Severity::Error,
                             format("Ctrl-Z (\\x1A) ends the file for the menu: the text after it "
                                    "(from %s) is never read",
                                    quote(std::string_view(bytes).substr(rest, 30)).c_str()));
            break;
        }
        ++crs;
        if (end + 1 < bytes.size() && bytes[end + 1] == '\n') {
            raw.end = LineEnd::CrLf;
            pos = end + 2;
            ++editor;
        } else {
            raw.end = LineEnd::Cr;
            pos = end + 1;
            reportHeld(file, editor, kCrAlone, Severity::Warning, "lines that end with CR alone",
                       "line ends with CR alone, not CR LF: the menu takes it as a line end, but "
                       "editors and other tools may not");
        }
        lines.push_back(raw);
    }
    if (!lfLines.empty() && crs == 0) {
        files[file].lfOnly = true;
        reportEditor(file, 1, Severity::Error,
                     format("every line ends with LF alone, not CR LF (%zu lines): the menu ends "
                            "lines at CR only and reads the whole file as one line",
                            lfLines.size()));
    } else {
        for (int line : lfLines)
            reportHeld(file, line, kLfAlone, Severity::Error, "lines that end with LF alone",
                       "line ends with LF alone, not CR LF: the menu ends lines at CR only and "
                       "reads this line and the next as one");
    }
    if (!ctrlZ && crs > 0 && !lines.empty() && lines.back().end == LineEnd::None)
        reportEditor(file, lines.back().editorLine, Severity::Warning,
                     "last line has no CR LF: the menu reads it, but a line added after it "
                     "would join it");
    return lines;
}

bool slurp(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void readDataFile(int file) {
    DataFile& data = files[file];
    std::string bytes;
    if (!slurp(data.diskPath, bytes)) {
        reportEditor(file, 0, Severity::Error,
                     format("cannot be read (%s): the menu ends with a run-time error when it "
                            "opens the file",
                            std::strerror(errno)));
        data.present = false;
        return;
    }
    std::vector<RawLine> raw = splitLines(file, bytes);

    openRead(lineFile, data.diskPath.c_str());
    WorkingLine line;
    for (size_t k = 0;; ++k) {
        readLine(lineFile, line);
        if (endReached(lineFile)) break;
        Line out;
        out.text.assign(line.view());
        if (k < raw.size()) {
            out.length = raw[k].length;
            out.editorLine = raw[k].editorLine;
        }
        data.lines.push_back(std::move(out));
    }
    closeFile(lineFile);
    if (data.lines.size() != raw.size()) {
        std::fprintf(stderr, "checkdata: %s: internal error: %zu lines read, %zu expected\n",
                     data.shown.c_str(), data.lines.size(), raw.size());
        std::exit(2);
    }
    for (size_t k = 0; k < data.lines.size(); ++k) {
        const Line& l = data.lines[k];
        if (l.length > kWorkingLineWidth && !data.lfOnly)
            reportHeld(file, l.editorLine, kLongLine, Severity::Warning,
                       "lines longer than 200 characters",
                       format("line of %d characters: the menu reads only the first 200, and "
                              "the rest (from %s) counts for nothing",
                              l.length,
                              quote(std::string_view(bytes).substr(
                                        raw[k].start + kWorkingLineWidth,
                                        std::min(30, l.length - kWorkingLineWidth)))
                                  .c_str()));
    }
}

// ---- The scratch directory the loaders run in ----

std::string scratch;

bool makeScratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/checkdata.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return false;
    scratch = name.data();
    for (int f = 0; f < kFileCount; ++f) {
        if (f == kRoomFile || !files[f].present) continue;
        std::string link = scratch + "/" + kFileNames[f];
        if (symlink(files[f].diskPath.c_str(), link.c_str()) != 0) return false;
    }
    return chdir(scratch.c_str()) == 0;
}

void removeScratch() {
    if (scratch.empty()) return;
    for (const char* name : kFileNames) unlink((scratch + "/" + name).c_str());
    rmdir(scratch.c_str());
    scratch.clear();
}

// Runs loadRoom for `name` as CURROOM.$$$ would give it.
void loadRoomNamed(std::string_view name) {
    openWrite(lineFile, kRoomFileName);
    writeLine(lineFile, name);
    closeFile(lineFile);
    loadRoom();
}

struct MenuEnded {
    int status;
};
[[noreturn]] void menuEnded(int status) { throw MenuEnded{status}; }

// ---- The model of sample.txt ----

struct Block {
    int line = 0;         // its department line
    std::string name;     // columns 4 to 43
    int firstOffers = 0;  // the first "offers:" line after it: the entries end there
    bool misplacedOffers = false;
    bool insideEntries = false;  // its department line stands in another block's entries
    bool misindented = false;    // a service word stands left of column 25
    int services = 0;
    int firstService = 0;
    int twentyFirst = 0;  // the 21st service line
};

struct UseList {
    int begin = 0;  // its "beginuse" line; 0: none of its own
    int end = 0;    // its line with "end."; 0: none before the end of the file
    bool insideRoom = false;
};

struct Room {
    int header = 0;  // 0: department lines with no header before them
    std::string name;
    std::vector<Block> blocks;
    int endLine = 0;         // its "+++" line
    int cutAt = 0;           // a "+++" in an entry line, where the menu's department list ends
    int endsAtNextRoom = 0;  // the next room's header, when no "+++" came before it
    UseList use;
};

std::vector<Room> rooms;
std::string roomLabel(const Room& room) { return quote(room.name); }
std::vector<UseList> strayUseLists;  // after a room that had one already

struct Counts {
    int rooms = 0, departments = 0, entries = 0, topics = 0, sections = 0, groups = 0;
} counts;

const std::vector<Line>& sample() { return files[kSampleFile].lines; }
std::string_view sampleLine(int n) { return sample()[static_cast<size_t>(n - 1)].text; }

// The number of service lines from line `n` on, up to the next department,
// "+++" or offers line.
int servicesFollowing(int n) {
    int count = 0;
    for (int k = n; k <= static_cast<int>(sample().size()); ++k) {
        std::string_view l = sampleLine(k);
        if (isDepartmentLine(l) || isEndOfRoom(l) || isOffersLine(l)) break;
        if (isServiceLine(l)) ++count;
    }
    return count;
}

// The entry of a department block being read: for the offer checks.
struct EntryState {
    int line = 0;  // its service line; 0 before the first
    std::string label;
    std::string offer;
    int offerLine = 0;
};

void checkServiceLine(int n, std::string_view l, Block& block, EntryState& entry) {
    ServiceWord word = serviceWord(l);
    std::string label(serviceLabel(l));
    if (at(l, 25) == ' ') {
        error(kSampleFile, n,
              format("service word \"%.*s\" in columns %d to %d but column 25 is blank (%s): "
                     "the menu makes this line a new entry labelled %s; a continuation line "
                     "must keep service words out of columns 25 to 30",
                     static_cast<int>(word.word.size()), word.word.data(), word.column,
                     word.column + static_cast<int>(word.word.size()) - 1, excerpt(l, 25).c_str(),
                     quote(label).c_str()));
    } else if (int c = firstText(l); c < 25 && !leadingServiceWord(from(l, c)).empty()) {
        std::string_view lead = leadingServiceWord(from(l, c));
        error(kSampleFile, n,
              format("service word \"%.*s\" in column %d, not 25 (%s): the menu's label begins "
                     "in column 25, %s, listed in light red and handed off as the command",
                     static_cast<int>(lead.size()), lead.data(), c, excerpt(l).c_str(),
                     quote(label).c_str()));
    } else if (leadingServiceWord(label).empty()) {
        error(kSampleFile, n,
              format("label %s does not begin with a service word in column 25 (\"%.*s\" is in "
                     "columns %d to %d): the menu lists it in light red and hands it off as "
                     "the command",
                     quote(label).c_str(), static_cast<int>(word.word.size()), word.word.data(),
                     word.column, word.column + static_cast<int>(word.word.size()) - 1));
    } else if (!isBlank(from(l, 85))) {
        error(kSampleFile, n,
              format("label runs past column 84: the menu hands off %s and drops %s",
                     quote(label, 60).c_str(), quote(from(l, 85)).c_str()));
    } else if (trimRight(label).size() > 42) {
        warning(kSampleFile, n,
                format("label of %zu characters (%s): past 42 it runs over the pane's divider "
                       "and the key legend",
                       trimRight(label).size(), quote(label).c_str()));
    }
    ++block.services;
    if (block.services == 1) block.firstService = n;
    if (block.services == kEntryCapacity + 1) block.twentyFirst = n;
    entry = {n, label, {}, 0};
}

void endEntry(const EntryState& entry) {
    if (entry.line == 0) return;
    if (isFtpCommand(entry.label) && isBlank(entry.offer))
        warning(kSampleFile, entry.line,
                "ftp entry without an offer: choosing it writes an empty second line to the "
                "command file");
}

void checkContinuationLine(int n, std::string_view l, Block& block, EntryState& entry) {
    std::string offer(continuationOffer(l));
    std::string_view head = columns(l, 1, 25);
    int c = firstText(l);
    std::string_view word = c > 0 ? leadingServiceWord(from(l, c)) : std::string_view{};
    if (!word.empty() && c < 25 &&
        (at(l, c + static_cast<int>(word.size())) == ' ' ||
         at(l, c + static_cast<int>(word.size())) == '\0')) {
        block.misindented = true;
        error(kSampleFile, n,
              entry.line == 0
                  ? format("service word \"%.*s\" in column %d, not 25 (%s): the menu does not "
                           "take the line as an entry, and ignores it",
                           static_cast<int>(word.size()), word.data(), c, excerpt(l).c_str())
                  : format("service word \"%.*s\" in column %d, not 25 (%s): the menu takes the "
                           "line as the offer of the entry of line %d, from column 26: %s",
                           static_cast<int>(word.size()), word.data(), c, excerpt(l).c_str(),
                           editorLine(kSampleFile, entry.line), quote(offer).c_str()));
        if (entry.line == 0) return;
    } else if (entry.line == 0) {
        if (!isBlank(l) && !block.misindented)
            warning(kSampleFile, n,
                    format("continuation line before the department's first service line (%s): "
                           "the menu ignores it",
                           excerpt(l).c_str()));
        return;
    } else if (!isBlank(head)) {
        error(kSampleFile, n,
              format("continuation line has text before column 26 (%s): the menu takes only "
                     "columns 26 to 85 as the offer, %s",
                     excerpt(l).c_str(), quote(offer).c_str()));
    } else if (isBlank(offer) && !isBlank(entry.offer)) {
        error(
            kSampleFile, n,
            format("blank continuation line: the menu empties the offer of the entry of line "
                   "%d, and the text of line %d is lost",
                   editorLine(kSampleFile, entry.line), editorLine(kSampleFile, entry.offerLine)));
    } else if (!isBlank(offer) && !isBlank(entry.offer)) {
        warning(
            kSampleFile, n,
            format("second continuation line for the entry of line %d: the menu shows "
                   "only the last, and the text of line %d is lost",
                   editorLine(kSampleFile, entry.line), editorLine(kSampleFile, entry.offerLine)));
    }
    if (!isBlank(from(l, 86))) {
        bool ftp = isFtpCommand(entry.label);
        report(kSampleFile, n, ftp ? Severity::Error : Severity::Warning,
               format("offer runs past column 85: the menu drops %s%s", quote(from(l, 86)).c_str(),
                      ftp ? ", and it is the second line of this ftp entry's command file" : ""));
    }
    entry.offer = offer;
    entry.offerLine = n;
}

// True when the "offers:" of line `n` stands in an entry's text rather than
// opening a misindented offers line: text before it, or another offers line
// after it in the same block.
bool looksLikeEntryText(int n, std::string_view l) {
    int p = findText(kOffersWord, l);
    if (firstText(l) != p || p >= 25) return true;
    for (int k = n + 1; k <= static_cast<int>(sample().size()); ++k) {
        std::string_view next = sampleLine(k);
        if (isDepartmentLine(next) || isEndOfRoom(next)) break;
        if (isOffersLine(next)) return true;
    }
    return false;
}

// A line with "offers:": where the word stands decides where the offer starts.
void checkOffersColumn(int n, std::string_view l, Block* block, bool inEntries) {
    int p = findText(kOffersWord, l);
    if (p + 6 <= 12) return;
    std::string offer(departmentOffer(l));
    if (inEntries && block != nullptr) {
        int following = servicesFollowing(n + 1);
        error(kSampleFile, n,
              format("\"offers:\" in column %d inside the entries of department %s (%s): the "
                     "menu ends the entries here%s, and the department's offer becomes %s "
                     "(columns 13 to 71)",
                     p, quote(trimRight(block->name)).c_str(), excerpt(l).c_str(),
                     following > 0 ? format(" (the %s after it %s never listed)",
                                            plural(following, "service line").c_str(),
                                            following == 1 ? "is" : "are")
                                         .c_str()
                                   : "",
                     quote(offer).c_str()));
        block->misplacedOffers = true;
    } else {
        error(kSampleFile, n,
              format("\"offers:\" in columns %d to %d runs past column 12: the offer is "
                     "columns 13 to 71, so the menu shows %s; put \"offers:\" within columns 1 "
                     "to 12",
                     p, p + 6, quote(offer).c_str()));
    }
}

void checkTabs(int file, int n, std::string_view l) {
    size_t tab = l.find('\t');
    if (tab == std::string_view::npos) return;
    reportHeld(file, editorLine(file, n), kTab, Severity::Warning, "lines with tabs",
               format("tab in column %zu: the menu counts it as one column, while editors show "
                      "more, so the columns here are not what they look like",
                      tab + 1));
}

// The reading of sample.txt in progress: the rooms' rule (roomlist.h) and
// what the checker keeps beside it.
struct SampleReading {
    RoomScan scan;
    UseList* use = nullptr;  // the use list being read
    Block* block = nullptr;  // the department block being read
    EntryState entry;
    std::vector<int> gapLines;  // plain lines after a room's blocks, not yet placed
} reading;

void closeBlock() {
    if (reading.block != nullptr && reading.block->firstOffers == 0) endEntry(reading.entry);
    reading.block = nullptr;
    reading.entry = {};
}

// Plain lines between blocks that no department line followed are ignored.
void flushGap(bool beforeDepartment) {
    std::vector<int>& gap = reading.gapLines;
    for (int k : gap)
        warning(kSampleFile, k,
                format("line between department blocks is ignored (%s)%s",
                       excerpt(sampleLine(k)).c_str(),
                       beforeDepartment && k == gap.back()
                           ? "; if it heads the next room, the \"+++\" line before it is "
                             "missing"
                           : ""));
    gap.clear();
}

void startRoom(int header) {
    rooms.push_back({});
    rooms.back().header = header;
    if (header > 0) rooms.back().name.assign(copyText(sampleLine(header), 1, 40));
}

void startUseList(int n, const RoomStep& step) {
    switch (step.owner) {
        case UseListOwner::LatestRoom:
        case UseListOwner::NewRoom:
        case UseListOwner::ThisRoom:
            if (step.owner == UseListOwner::NewRoom) startRoom(step.roomHeader);
            rooms.back().use = {n, 0, step.insideRoom};
            reading.use = &rooms.back().use;
            break;
        case UseListOwner::NoRoom:
            strayUseLists.push_back({n, 0, step.insideRoom});
            reading.use = &strayUseLists.back();
            break;
    }
}

void readUseListLine(int n, std::string_view l, const RoomStep& step) {
    if (step.line == RoomLine::UseListEnd) {
        reading.use->end = n;
        reading.use = nullptr;
        return;
    }
    if (!step.insideRoom) return;
    if (isDepartmentLine(l))
        error(kSampleFile, n,
              format("use-list line inside the room's part has \"-\" in column 3 "
                     "(%s): the menu lists %s as a department of the room",
                     excerpt(l).c_str(), quote(departmentName(l)).c_str()));
    if (isOffersLine(l))
        error(kSampleFile, n,
              "use-list line inside the room's part contains \"offers:\": the menu "
              "takes it as the offer of the room's latest department");
    if (step.endsDepartments) {
        error(kSampleFile, n,
              "use-list line inside the room's part contains \"+++\": the menu "
              "ends the room's department list here");
        rooms.back().endLine = n;
    }
}

void readOutsideLine(int n, std::string_view l, const RoomStep& step) {
    if (step.line == RoomLine::StrayEnd)
        warning(kSampleFile, n,
                "\"+++\" outside any room (no room header line before it): the menu "
                "ignores it");
    else if (isOffersLine(l))
        error(kSampleFile, n,
              format("offers line outside any room (%s): the menu never shows it",
                     excerpt(l).c_str()));
    else if (isServiceLine(l))
        error(kSampleFile, n,
              format("service line outside any department (%s): the menu never "
                     "lists it",
                     excerpt(l, 25).c_str()));
}

// A room that starts at line `n`, a department or "+++" line.
void startRoomAt(int n, std::string_view l, const RoomStep& step) {
    if (!step.previousUnended) {
        if (step.roomHeader == 0)
            error(kSampleFile, n,
                  format("department line with no room header line before it (%s): no "
                         "room lists the department %s",
                         excerpt(l).c_str(), quote(trimRight(departmentName(l))).c_str()));
        startRoom(step.roomHeader);
        return;
    }
    // After the room's blocks and its use list, the last plain line before a
    // department line heads the next room: the room before it lacks its "+++".
    int header = step.roomHeader;
    reading.gapLines.pop_back();
    flushGap(false);
    Room& before = rooms.back();
    error(kSampleFile, header,
          format("room header %s follows the departments of room %s with no \"+++\" "
                 "line between: the menu lists this room's departments under %s as well",
                 quote(copyText(sampleLine(header), 1, 40)).c_str(),
                 before.header > 0 ? roomLabel(before).c_str() : "(no header)",
                 before.header > 0 ? roomLabel(before).c_str() : "it"));
    before.endsAtNextRoom = header;
    startRoom(header);
}

void readDepartmentLine(int n, std::string_view l, Room& room) {
    Block* block = reading.block;
    std::string_view name = departmentName(l);
    if (block != nullptr && block->firstOffers == 0)
        error(kSampleFile, n,
              format("department line (\"-\" in column 3: %s) before department %s has "
                     "its offers line: the menu lists %s as a department of its own, "
                     "shows no offer for %s, and opening %s lists on through this block",
                     quote(l).c_str(), quote(trimRight(block->name)).c_str(),
                     quote(trimRight(name)).c_str(), quote(trimRight(block->name)).c_str(),
                     quote(trimRight(block->name)).c_str()));
    bool insideEntries = block != nullptr && block->firstOffers == 0;
    closeBlock();
    room.blocks.push_back({});
    block = reading.block = &room.blocks.back();
    block->line = n;
    block->insideEntries = insideEntries;
    block->name.assign(name);
    ++counts.departments;
    if (isBlank(block->name))
        error(kSampleFile, n,
              "department line without a name: the menu lists an empty label, and "
              "opening it lists the lines after the file's first dash");
    else if (!isBlank(from(l, 44)))
        warning(kSampleFile, n,
                format("department name runs past column 43: the menu's name is %s "
                       "(columns 4 to 43), without %s",
                       quote(trimRight(block->name)).c_str(), quote(from(l, 44)).c_str()));
    if (static_cast<int>(room.blocks.size()) == kEntryCapacity + 1)
        error(kSampleFile, n,
              format("department %d of the room: the menu lists 20 departments and drops "
                     "this one and every one after it",
                     kEntryCapacity + 1));
}

void readOffersLine(int n, std::string_view l, bool department) {
    Block* block = reading.block;
    if (block == nullptr) {
        error(kSampleFile, n,
              format("offers line before the room's first department line (%s): the "
                     "menu ignores it",
                     excerpt(l).c_str()));
        return;
    }
    if (department) return;
    bool inEntries = block->firstOffers == 0;
    checkOffersColumn(n, l, block, inEntries && looksLikeEntryText(n, l));
    if (inEntries) {
        endEntry(reading.entry);
        reading.entry = {};
        block->firstOffers = n;
    } else if (!block->misplacedOffers) {
        warning(kSampleFile, n,
                format("second offers line of department %s (the first is line %d): "
                       "the menu shows this line's offer, and the entries end at "
                       "line %d",
                       quote(trimRight(block->name)).c_str(),
                       editorLine(kSampleFile, block->firstOffers),
                       editorLine(kSampleFile, block->firstOffers)));
    }
}

// "+++" in an entry's text: the menu's department list ends here, the room's
// part goes on to its own "+++" line.
void readEndInEntry(int n, std::string_view l, Room& room) {
    const Block* block = reading.block;
    int total = static_cast<int>(sample().size());
    int dropped = 0;
    std::string names;
    for (int k = n + 1; k <= total && !isEndOfRoom(sampleLine(k)); ++k)
        if (isDepartmentLine(sampleLine(k)) && ++dropped <= 3)
            names +=
                (dropped > 1 ? ", " : "") + quote(trimRight(departmentName(sampleLine(k))), 30);
    error(kSampleFile, n,
          format("\"+++\" in an entry line of department %s (%s): the menu ends the "
                 "room's department list here, shows no offer for %s%s",
                 quote(trimRight(block->name)).c_str(), excerpt(l).c_str(),
                 quote(trimRight(block->name)).c_str(),
                 dropped == 0 ? ""
                              : format(" and drops the %s after it (%s%s)",
                                       plural(dropped, "department").c_str(), names.c_str(),
                                       dropped > 3 ? ", ..." : "")
                                    .c_str()));
    room.cutAt = n;
}

void readRoomEnd(int n, bool offers, Room& room) {
    const Block* block = reading.block;
    if (block != nullptr && block->firstOffers == 0 && !offers && room.cutAt == 0) {
        int total = static_cast<int>(sample().size());
        int next = 0;
        for (int k = n + 1; k <= total && next == 0; ++k)
            if (isOffersLine(sampleLine(k))) next = k;
        error(kSampleFile, block->line,
              format("department %s has no offers line before the room's \"+++\" (line "
                     "%d): the menu shows no offer for it, and opening it lists on to %s",
                     quote(trimRight(block->name)).c_str(), editorLine(kSampleFile, n),
                     next > 0
                         ? format("the next \"offers:\" (line %d)", editorLine(kSampleFile, next))
                               .c_str()
                         : "the end of the file"));
    }
    closeBlock();
    if (room.endLine == 0) room.endLine = n;
}

// A line of a room's part that is no department, offers or end line: an
// entry of the open block, or a line between or around the blocks.
void readPlainRoomLine(int n, std::string_view l, const Room& room) {
    Block* block = reading.block;
    bool service = isServiceLine(l);
    if (block == nullptr && !room.blocks.empty()) {
        if (service)
            error(kSampleFile, n,
                  format("service line after the room's use list (%s): the menu never lists "
                         "it",
                         excerpt(l, 25).c_str()));
        else if (!isBlank(l))
            reading.gapLines.push_back(n);
    } else if (block == nullptr) {
        if (service)
            error(kSampleFile, n,
                  format("service line before the room's first department line (%s): the "
                         "menu never lists it",
                         excerpt(l, 25).c_str()));
        else if (!isBlank(l))
            warning(kSampleFile, n,
                    format("line before the room's first department line is ignored (%s)",
                           excerpt(l).c_str()));
    } else if (block->firstOffers == 0) {
        if (service) {
            endEntry(reading.entry);
            checkServiceLine(n, l, *block, reading.entry);
        } else {
            checkContinuationLine(n, l, *block, reading.entry);
        }
    } else if (service) {
        if (!block->misplacedOffers)
            error(kSampleFile, n,
                  format("service line after the offers line of department %s (line %d): "
                         "the menu never lists it",
                         quote(trimRight(block->name)).c_str(),
                         editorLine(kSampleFile, block->firstOffers)));
    } else if (!isBlank(l) && !block->misplacedOffers) {
        reading.gapLines.push_back(n);
    }
}

// A line of a room's part, read as the room loader reads it (its three tests)
// and then as the department loader does.
void readRoomLine(int n, std::string_view l, const RoomStep& step) {
    bool department = isDepartmentLine(l), offers = isOffersLine(l), end = isEndOfRoom(l);
    if (step.roomHeader >= 0) startRoomAt(n, l, step);
    if (!step.previousUnended &&
        (department || offers || end || isUseListStart(l) || isServiceLine(l)))
        flushGap(department);
    Room& room = rooms.back();
    if (step.line == RoomLine::UseListStart) {
        if (reading.block != nullptr && reading.block->firstOffers == 0)
            error(kSampleFile, n,
                  format("\"beginuse\" inside the entries of department %s: the menu starts "
                         "the room's use list here",
                         quote(trimRight(reading.block->name)).c_str()));
        closeBlock();
        startUseList(n, step);
        return;
    }
    if (department) readDepartmentLine(n, l, room);
    if (offers) readOffersLine(n, l, department);
    if (step.endsDepartments) {
        readEndInEntry(n, l, room);
    } else if (step.line == RoomLine::RoomEnd) {
        readRoomEnd(n, offers, room);
        return;
    }
    if (!department && !offers) readPlainRoomLine(n, l, room);
}

// Reads sample.txt into rooms, blocks and use lists, reporting the lines
// that break the layout on the way.
void scanSample() {
    int total = static_cast<int>(sample().size());
    for (int n = 1; n <= total; ++n) {
        std::string_view l = sampleLine(n);
        SamplePart part = reading.scan.part;
        if (part != SamplePart::UseList) checkTabs(kSampleFile, n, l);
        RoomStep step = scanRoomLine(reading.scan, l, n);
        if (part == SamplePart::UseList)
            readUseListLine(n, l, step);
        else if (part == SamplePart::Room ||
                 (step.roomHeader >= 0 && step.line != RoomLine::UseListStart))
            readRoomLine(n, l, step);
        else if (step.line == RoomLine::UseListStart)
            startUseList(n, step);
        else
            readOutsideLine(n, l, step);
    }
    flushGap(false);
    if (reading.scan.part == SamplePart::Room && reading.block != nullptr &&
        reading.block->firstOffers == 0) {
        endEntry(reading.entry);
        error(kSampleFile, reading.block->line,
              format("department %s has no offers line: opening it lists on to the end of "
                     "the file",
                     quote(trimRight(reading.block->name)).c_str()));
    }
}

// ---- Rooms, departments and use lists, against the menu's loaders ----

// The first line of sample.txt that contains `text`; 0 when none does.
int firstContaining(std::string_view text, int fromLine = 1) {
    for (int n = fromLine; n <= static_cast<int>(sample().size()); ++n)
        if (containsText(sampleLine(n), text)) return n;
    return 0;
}

const Room* roomWithHeader(int n) {
    for (const Room& room : rooms)
        if (room.header == n) return &room;
    return nullptr;
}

// The room a use list that starts at line `n` belongs to.
const Room* roomOfUseList(int n) {
    for (const Room& room : rooms)
        if (room.use.begin == n) return &room;
    return nullptr;
}

std::string departmentNames() {
    std::string out;
    for (int k = 1; k <= menu.entryCount && k <= 3; ++k) {
        if (k > 1) out += ", ";
        out += quote(trimRight(menu.entries[k].label.view()), 30);
    }
    if (menu.entryCount > 3) out += ", ...";
    return out;
}

// What the menu shows for a room of this name, as loadRoom and loadUseList
// give it.
std::string menuShows(std::string_view name) {
    loadRoomNamed(name);
    int departments = menu.entryCount;
    std::string names = departmentNames();
    menu.roomName.assign(name);
    loadUseList();
    return format("%s%s%s and %s", plural(departments, "department").c_str(),
                  departments > 0 ? " (" : "", departments > 0 ? (names + ")").c_str() : "",
                  plural(menu.topicCount - 1, "topic").c_str());
}

void checkRooms() {
    for (const Room& room : rooms) {
        if (room.header == 0) continue;
        ++counts.rooms;
        int first = firstContaining(room.name);
        if (first != room.header) {
            error(kSampleFile, room.header,
                  format("the room name %s occurs in line %d before its header (%s): the menu "
                         "takes line %d as the room's header and shows %s",
                         roomLabel(room).c_str(), editorLine(kSampleFile, first),
                         quote(trim(sampleLine(first))).c_str(), editorLine(kSampleFile, first),
                         menuShows(room.name).c_str()));
            continue;
        }
        if (room.endLine == 0 && room.endsAtNextRoom == 0)
            error(kSampleFile, room.header,
                  format("room %s has no \"+++\" line: the menu lists departments on to the end "
                         "of the file",
                         roomLabel(room).c_str()));
        else if (room.blocks.empty())
            warning(kSampleFile, room.header,
                    format("room %s has no department lines: the menu shows an empty department "
                           "list",
                           roomLabel(room).c_str()));

        if (room.use.begin == 0) {
            menu.roomName.assign(room.name);
            loadUseList();
            int next = firstContaining(kUseListStart, room.header + 1);
            const Room* owner = next > 0 ? roomOfUseList(next) : nullptr;
            error(kSampleFile, room.header,
                  next == 0 ? format("room %s has no use list (no \"beginuse\" line after it): "
                                     "the menu shows an empty topic list",
                                     roomLabel(room).c_str())
                            : format("room %s has no use list of its own: the menu shows the "
                                     "next one in the file (line %d%s%s, %s)",
                                     roomLabel(room).c_str(), editorLine(kSampleFile, next),
                                     owner != nullptr ? ", room " : "",
                                     owner != nullptr ? roomLabel(*owner).c_str() : "",
                                     plural(menu.topicCount - 1, "topic").c_str()));
        }
    }
    for (const UseList& use : strayUseLists)
        error(kSampleFile, use.begin,
              "use list of no room: a room shows the first \"beginuse\" after its header, and "
              "no room has this one first, so the menu never shows it");
}

void checkCurrentRoom() {
    const DataFile& data = files[kRoomFile];
    if (!data.present) return;
    if (data.lines.empty() || data.lines[0].text.empty()) {
        error(kRoomFile, 1,
              "empty room name: no line contains it, so the menu shows no departments and an "
              "empty topic list");
        return;
    }
    std::string name(copyText(data.lines[0].text, 1, 40));
    if (data.lines[0].length > 40)
        warning(kRoomFile, 1,
                format("room name longer than 40 characters: the menu uses the first 40, %s",
                       quote(name).c_str()));
    if (!files[kSampleFile].present || files[kSampleFile].lfOnly) return;
    int first = firstContaining(name);
    if (first == 0) {
        error(kRoomFile, 1,
              format("no line of sample.txt contains the room name %s: the menu shows no "
                     "departments and an empty topic list",
                     quote(name).c_str()));
    } else if (roomWithHeader(first) == nullptr) {
        error(kRoomFile, 1,
              format("the first line of sample.txt that contains the room name %s is line %d "
                     "(%s), which is no room header: the menu takes it as one and shows %s",
                     quote(name).c_str(), editorLine(kSampleFile, first),
                     quote(trim(sampleLine(first))).c_str(), menuShows(name).c_str()));
    }
}

void checkDepartments() {
    // Every department name a room lists, in the order of the file.
    std::set<std::string> done;
    for (const Room& room : rooms) {
        if (room.header == 0) continue;
        for (size_t b = 0; b < room.blocks.size() && b < kEntryCapacity; ++b) {
            const Block& block = room.blocks[b];
            if (!done.insert(block.name).second) continue;
            if (isBlank(block.name)) continue;
            std::string search = "-" + block.name;
            int found = firstContaining(search);
            // The block the name's entries should come from: the first one of
            // that name in the file.
            const Block* defining = nullptr;
            for (const Room& r : rooms)
                for (const Block& other : r.blocks)
                    if (defining == nullptr && trimRight(other.name) == trimRight(block.name))
                        defining = &other;
            menu.deptName.assign(block.name);
            loadDepartment();
            int entries = menu.entryCount;
            if (found > defining->line) {
                error(kSampleFile, block.line,
                      format("the menu opens department %s by searching for %s, blanks "
                             "included, which its first block (line %d) does not contain: it "
                             "lists the %s after line %d instead",
                             quote(trimRight(block.name)).c_str(), quote(search).c_str(),
                             editorLine(kSampleFile, defining->line),
                             plural(entries, "entry").c_str(), editorLine(kSampleFile, found)));
                continue;
            }
            if (found != defining->line) {
                std::string_view foundLine = sampleLine(found);
                std::string what = isDepartmentLine(foundLine)
                                       ? "department " + quote(trimRight(departmentName(foundLine)))
                                       : excerpt(foundLine);
                error(kSampleFile, found,
                      format(
                          "%s here (%s) comes before department %s's first department line "
                          "(line %d): opening %s lists the %s after this line",
                          quote(search).c_str(), what.c_str(), quote(trimRight(block.name)).c_str(),
                          editorLine(kSampleFile, defining->line),
                          quote(trimRight(block.name)).c_str(), plural(entries, "entry").c_str()));
                continue;
            }
            if (entries == 0 && !defining->insideEntries && !defining->misindented)
                error(kSampleFile, defining->line,
                      format("department %s has no service lines in its first block: opening it "
                             "shows an empty list",
                             quote(trimRight(block.name)).c_str()));
            if (defining->twentyFirst > 0)
                error(kSampleFile, defining->twentyFirst,
                      format("service line %d of department %s: the menu lists 20 entries and "
                             "drops this one and every one after it",
                             kEntryCapacity + 1, quote(trimRight(block.name)).c_str()));
        }
    }
    // Entries written again in a later block of the same name are never listed.
    std::set<std::string> seen;
    for (const Room& room : rooms)
        for (const Block& block : room.blocks) {
            std::string name(trimRight(block.name));
            if (!seen.insert(name).second && block.services > 0)
                error(kSampleFile, block.firstService,
                      format("department %s has service lines again here: the menu takes its "
                             "entries from its first block in the file, so these are never "
                             "listed",
                             quote(name).c_str()));
        }
    for (const Room& room : rooms)
        for (const Block& block : room.blocks) {
            counts.entries += block.services;
        }
}

// ---- The hierarchy listings ----

struct Section {
    std::string name;
    int file = 0;
    int header = 0;
    int end = 0;              // 0: no end line
    std::vector<int> groups;  // line numbers of its group lines
    std::set<std::string> names;
};

std::vector<Section> sections;
std::map<std::string, int> nearHeaders;  // hierarchy -> a header line that just misses it

const Section* findSection(std::string_view name) {
    int file = listingFileOf(name);
    for (const Section& s : sections)
        if (s.file == file && s.name == name) return &s;
    return nullptr;
}

std::string listingLine(int file, int n) {
    return files[file].lines[static_cast<size_t>(n - 1)].text;
}

std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The group name of a line: up to its first blank.
std::string_view nameOf(std::string_view line) { return line.substr(0, line.find(' ')); }

// The hierarchy a header-like line names once blanks and case are ignored,
// or empty.
std::string nearHeaderName(std::string_view l) {
    std::string squeeze = squeezed(l);
    if (squeeze.compare(0, 5, "begin") != 0) return {};
    std::string name = squeeze.substr(5);
    return isHierarchyName(name) ? name : std::string();
}

void scanListing(int file) {
    const std::vector<Line>& lines = files[file].lines;
    int total = static_cast<int>(lines.size());
    Section* open = nullptr;  // the section being read
    bool skipping = false;    // in a section the menu never reads, or one without a header
    std::set<std::string> opened;
    int outsideFirst = 0, outsideLast = 0, outsideCount = 0;

    auto flushOutside = [&]() {
        if (outsideCount == 1)
            warning(file, outsideFirst, "line outside any section: the menu ignores it");
        else if (outsideCount > 1)
            warning(file, outsideFirst,
                    format("%d lines outside any section (up to line %d): the menu ignores them",
                           outsideCount, editorLine(file, outsideLast)));
        outsideCount = 0;
    };
    auto nextEnd = [&](int n) {
        for (int k = n + 1; k <= total; ++k)
            if (isSectionEnd(lines[static_cast<size_t>(k - 1)].text)) return k;
        return 0;
    };

    for (int n = 1; n <= total; ++n) {
        const std::string& l = lines[static_cast<size_t>(n - 1)].text;
        bool header = l.starts_with(kSectionStart) &&
                      isHierarchyName(std::string_view(l).substr(kSectionStart.size()));
        std::string nearName = header ? std::string() : nearHeaderName(l);
        bool otherHeader = !header && nearName.empty() && l.size() > 5 &&
                           l.compare(0, 5, "begin") == 0 && l.find(' ') == std::string::npos &&
                           l.find('.') == std::string::npos;
        bool end = isSectionEnd(l);
        bool nearEnd = !end && squeezed(l) == kSectionEnd;

        if (open != nullptr || skipping) {
            if (end || nearEnd) {
                if (nearEnd && open != nullptr) {
                    int real = nextEnd(n);
                    error(file, n,
                          format("end line %s is not exactly \"end.\": the section does not end "
                                 "here, and the menu reads on to %s",
                                 quote(l).c_str(),
                                 real > 0 ? format("line %d", editorLine(file, real)).c_str()
                                          : "the end of the file"));
                }
                if (open != nullptr) open->end = n;
                open = nullptr;
                skipping = false;
                continue;
            }
            if (!header && nearName.empty() && !otherHeader) {
                if (open != nullptr) open->groups.push_back(n);
                continue;
            }
            if (open != nullptr)
                error(file, open->header,
                      format("section %s has no end line \"end.\" before the next section header "
                             "(line %d): the menu lists the lines after it as well",
                             quote("begin" + open->name).c_str(), editorLine(file, n)));
            open = nullptr;
            skipping = false;
        }

        if (header) {
            flushOutside();
            std::string name = l.substr(5);
            int assigned = listingFileOf(name);
            if (assigned != file) {
                warning(
                    file, n,
                    format("section %s in %s: the menu looks for %s in %s only and never "
                           "reads this section",
                           quote(l).c_str(), kFileNames[file], name.c_str(), kFileNames[assigned]));
                skipping = true;
            } else if (!opened.insert(name).second) {
                const Section* first = findSection(name);
                error(file, n,
                      format("second section %s (the first is line %d): the menu reads only "
                             "the first",
                             quote(l).c_str(), first ? editorLine(file, first->header) : 0));
                skipping = true;
            } else {
                sections.push_back({name, file, n, 0, {}, {}});
                open = &sections.back();
                ++counts.sections;
            }
        } else if (!nearName.empty()) {
            flushOutside();
            error(file, n,
                  format("section header %s is not exactly %s: the menu finds no section there",
                         quote(l).c_str(), quote("begin" + nearName).c_str()));
            if (listingFileOf(nearName) == file) nearHeaders.emplace(nearName, n);
            skipping = true;
        } else if (otherHeader) {
            flushOutside();
            warning(file, n,
                    format("section %s names none of the 18 hierarchies (%.*s): the menu never "
                           "reads it",
                           quote(l).c_str(), static_cast<int>(hierarchyList().size()),
                           hierarchyList().c_str()));
            skipping = true;
        } else if (!end && !nearEnd && !isBlank(l)) {
            if (outsideCount++ == 0) outsideFirst = n;
            outsideLast = n;
        }
    }
    flushOutside();
    if (open != nullptr)
        error(file, open->header,
              format("section %s has no end line \"end.\": the menu lists on to the end of the "
                     "file",
                     quote("begin" + open->name).c_str()));
}

// Group filters a section is opened with: the directory lines of its
// sub-hierarchy listing and the use lists' "name/" lines; the latter alone
// are checked for lines that only a description brings in, since a whole
// newsgroups list mentions other groups by the hundred.
std::map<const Section*, std::set<std::string>> filters;
std::map<const Section*, std::set<std::string>> chosenFilters;

void checkSection(Section& section) {
    int file = section.file;
    std::string prefixDot = section.name + ".";
    std::map<std::string, int> firstRun;  // component -> line where its first run starts
    std::set<std::string> reported;
    std::string previous;
    int runLength = 0;
    std::set<std::string>& sectionFilters = filters[&section];

    auto endRun = [&]() {
        if (runLength >= 2) sectionFilters.insert(prefixDot + previous);
    };

    for (int n : section.groups) {
        std::string l = listingLine(file, n);
        ++counts.groups;
        std::string spaced = l;
        std::replace(spaced.begin(), spaced.end(), '\t', ' ');
        WorkingLine componentText = nextComponent(spaced);
        std::string component(componentText.view());
        if (component.empty() || component != previous) {
            endRun();
            if (!component.empty()) {
                auto known = firstRun.find(component);
                if (known != firstRun.end() && reported.insert(component).second)
                    error(file, n,
                          format("group lines out of order: component %s comes again after %s "
                                 "(its first run begins at line %d): the sub-hierarchy listing "
                                 "of %s shows it as two entries",
                                 quote(component).c_str(), quote(previous).c_str(),
                                 editorLine(file, known->second), section.name.c_str()));
                else if (known == firstRun.end())
                    firstRun[component] = n;
            }
            previous = component;
            runLength = 1;
        } else {
            ++runLength;
        }

        if (isBlank(l)) {
            warning(file, n, "blank line in a section: the menu shows it as an empty topic");
            continue;
        }
        std::string stored(copyText(l, 1, kTopicWidth));
        std::string name(nameOf(l));
        size_t tab = name.find('\t');
        Selection chosen = select(stored);
        if (tab != std::string::npos) {
            error(file, n,
                  format("tab between the group name and its description (%s): in a group "
                         "listing the menu does not see the name end there, and choosing the "
                         "group hands nothing off, since %s is no newsgroup's name",
                         quote(l).c_str(), quote(chosen.refused).c_str()));
            name = name.substr(0, tab);
        } else if (!chosen.refused.empty()) {
            error(file, n,
                  format("group name %s is no newsgroup's name (%s): choosing it hands nothing "
                         "off, since the launcher runs the hand-off as a command",
                         quote(chosen.refused).c_str(), whyNoGroupName(chosen.refused).c_str()));
        } else if (l.find(' ') == std::string::npos) {
            error(file, n,
                  format("group line without a blank after the name (%s): choosing it does "
                         "nothing, since the menu reads a group's name up to a blank",
                         quote(l).c_str()));
        } else if (chosen.choice != TopicKind::Newsreader || chosen.target != name) {
            error(file, n,
                  format("group line %s: choosing it does not start the newsreader on %s",
                         quote(l).c_str(), quote(name).c_str()));
        } else if (l.compare(0, prefixDot.size(), prefixDot) != 0) {
            warning(file, n,
                    format("group %s is not in the hierarchy %s: the listing of %s shows it",
                           quote(name).c_str(), section.name.c_str(), section.name.c_str()));
        } else if (kReader.size() + 1 + name.size() > kCommandWidth) {
            reportHeld(
                file, editorLine(file, n), kLongCommand, Severity::Warning,
                "groups with names too long for the newsreader command",
                format("group name of %zu characters: the newsreader command \"%.*s "
                       "...\" is cut to %d characters, %s",
                       name.size(), static_cast<int>(kReader.size()), kReader.data(), kCommandWidth,
                       quote(std::string(kReader) + " " + name, kCommandWidth).c_str()));
        }
        if (!section.names.insert(name).second)
            warning(file, n,
                    format("group %s is listed twice in section %s", quote(name).c_str(),
                           section.name.c_str()));
    }
    endRun();
    if (static_cast<int>(section.groups.size()) > kTopicCapacity - 1)
        warning(file, section.header,
                format("section %s has %zu lines: the menu lists the first %d",
                       section.name.c_str(), section.groups.size(), kTopicCapacity - 1));
}

// Checks every group line against the group listings that should and
// should not show it.
void checkFilters(const Section& section) {
    const std::set<std::string>& set = filters[&section];
    const std::set<std::string>& chosen = chosenFilters[&section];
    if (set.empty()) return;
    int file = section.file;
    std::string prefixDot = section.name + ".";
    for (int n : section.groups) {
        std::string l = listingLine(file, n);
        std::string_view name = nameOf(l);
        if (name.find('\t') != std::string_view::npos || l.find(' ') == std::string::npos)
            continue;  // reported already
        // Listings the name lies under must take the line.
        for (size_t dot = name.find('.'); dot != std::string_view::npos;
             dot = name.find('.', dot + 1)) {
            std::string parent(name.substr(0, dot));
            if (set.count(parent) && !holdsGroupUnder(l, parent))
                error(file, n,
                      format("the group listing of %s does not take this line",
                             quote(parent).c_str()));
        }
        // Listings the description mentions take it too.
        std::set<std::string> mentioned;
        for (size_t p = l.find(prefixDot, 1); p != std::string::npos;
             p = l.find(prefixDot, p + 1)) {
            for (size_t q = p + prefixDot.size(); q <= l.size(); ++q) {
                if (q < l.size() && l[q] != '.' && l[q] != ' ') continue;
                if (q == l.size()) break;
                std::string candidate = l.substr(p, q - p);
                bool under =
                    name == candidate || (name.size() > candidate.size() &&
                                          name.compare(0, candidate.size(), candidate) == 0 &&
                                          name[candidate.size()] == '.');
                if (chosen.count(candidate) && !under) mentioned.insert(candidate);
                if (l[q] == ' ') break;
            }
        }
        for (const std::string& filter : mentioned)
            reportHeld(file, editorLine(file, n), kMention, Severity::Warning,
                       "lines whose description mentions a group listing",
                       format("the description mentions %s: the group listing of %s shows "
                              "this line as well",
                              quote(filter).c_str(), filter.c_str()));
    }
}

// ---- The use lists' topic lines ----

void checkTopic(int n, std::string_view l) {
    ++counts.topics;
    if (isBlank(l)) {
        warning(kSampleFile, n, "empty topic line: the menu shows an empty row that does nothing");
        return;
    }
    std::string stored(copyText(l, 1, kTopicWidth));
    Selection chosen = select(stored);
    std::string_view token = nameOf(l);
    size_t tab = token.find('\t');
    if (tab != std::string_view::npos && !chosen.refused.empty()) {
        error(kSampleFile, n,
              format("tab after the name (%s): the menu's name runs on to the first blank, and "
                     "ENTER on the line hands nothing off, since %s is no newsgroup's name",
                     quote(l).c_str(), quote(chosen.refused).c_str()));
        return;
    }
    switch (chosen.choice) {
        case TopicKind::None: {
            if (!chosen.refused.empty()) {
                error(
                    kSampleFile, n,
                    format("the name %s is no newsgroup's name (%s): ENTER on the line hands "
                           "nothing off, since the launcher runs the hand-off as a command",
                           quote(chosen.refused).c_str(), whyNoGroupName(chosen.refused).c_str()));
                return;
            }
            bool dotOrStar = l.find_first_of(".*") != std::string_view::npos;
            error(kSampleFile, n,
                  format("ENTER on this topic line does nothing (%s): %s", quote(l).c_str(),
                         !dotOrStar ? "it holds no dot and no asterisk"
                         : token.find('*') != std::string_view::npos &&
                                 token.find('.') < token.find('*')
                             ? "an asterisk after a dot opens nothing; write \"name* ...\" for a "
                               "hierarchy or \"name.part/ ...\" for a group listing"
                             : "the name ends with neither a blank nor \"/\""));
            return;
        }
        case TopicKind::Newsreader: {
            if (chosen.target.size() + kReader.size() + 1 > kCommandWidth)
                warning(kSampleFile, n,
                        format("the newsreader command for %s is cut to %d characters",
                               quote(chosen.target).c_str(), kCommandWidth));
            if (!isHierarchyName(chosen.prefix)) return;
            int file = listingFileOf(chosen.prefix);
            const Section* section = findSection(chosen.prefix);
            if (files[file].present && section != nullptr && !section->names.count(chosen.target))
                warning(
                    kSampleFile, n,
                    format("the group %s is not in section %s of %s", quote(chosen.target).c_str(),
                           chosen.prefix.c_str(), kFileNames[file]));
            return;
        }
        case TopicKind::GroupListing:
        case TopicKind::SubHierarchy:
            break;
    }
    bool whole = chosen.choice == TopicKind::SubHierarchy;
    std::string what = whole ? format("the hierarchy %s", quote(chosen.prefix).c_str())
                             : format("the group listing %s", quote(chosen.target).c_str());
    if (!isHierarchyName(chosen.prefix)) {
        error(kSampleFile, n,
              format("%s: %s is none of the 18 hierarchy names (%.*s): the menu finds no "
                     "listing for it and shows an empty list",
                     what.c_str(), quote(chosen.prefix).c_str(),
                     static_cast<int>(hierarchyList().size()), hierarchyList().c_str()));
        return;
    }
    int file = listingFileOf(chosen.prefix);
    if (!files[file].present) {
        error(kSampleFile, n,
              format("%s: its listing %s is missing, and choosing the line ends the menu with "
                     "run-time error 2",
                     what.c_str(), kFileNames[file]));
        return;
    }
    const Section* section = findSection(chosen.prefix);
    if (section == nullptr) {
        auto near = nearHeaders.find(chosen.prefix);
        error(kSampleFile, n,
              format("%s: %s has no section \"begin%s\"%s, so the menu shows an empty list",
                     what.c_str(), kFileNames[file], chosen.prefix.c_str(),
                     near == nearHeaders.end() ? ""
                                               : format(" (line %d only looks like its header)",
                                                        editorLine(file, near->second))
                                                     .c_str()));
        return;
    }
    menu.prefix.assign(chosen.prefix);
    if (whole) {
        loadSubHierarchy();
        if (menu.topicCount <= 1)
            warning(kSampleFile, n,
                    format("%s: section \"begin%s\" of %s is empty, so the menu shows an empty "
                           "list",
                           what.c_str(), chosen.prefix.c_str(), kFileNames[file]));
        return;
    }
    filters[section].insert(chosen.target);
    chosenFilters[section].insert(chosen.target);
    menu.command.assign(chosen.target);
    loadGroupListing();
    if (menu.topicCount <= 1)
        error(kSampleFile, n,
              format("%s is empty: no line of section \"begin%s\" in %s holds %s followed by "
                     "\".\" or a blank",
                     what.c_str(), chosen.prefix.c_str(), kFileNames[file],
                     quote(chosen.target).c_str()));
}

void checkUseList(const UseList& use, const Room* room) {
    if (use.end == 0) {
        error(kSampleFile, use.begin,
              "use list without a line containing \"end.\": the menu lists on to the end of the "
              "file");
    }
    int last = use.end > 0 ? use.end - 1 : static_cast<int>(sample().size());
    for (int n = use.begin + 1; n <= last; ++n) checkTopic(n, sampleLine(n));
    if (use.end == 0) return;
    std::string_view endLine = sampleLine(use.end);
    if (trim(endLine) != kUseListEnd) {
        Selection chosen = select(copyText(endLine, 1, kTopicWidth));
        if (chosen.choice != TopicKind::None)
            error(kSampleFile, use.end,
                  format("this topic line contains \"end.\" (%s): the menu ends the use list "
                         "here and does not show the line",
                         quote(endLine).c_str()));
        else
            warning(kSampleFile, use.end,
                    format("the use list ends at the first line that contains \"end.\" (%s)",
                           quote(endLine).c_str()));
    } else if (use.end == use.begin + 1 && room != nullptr) {
        warning(kSampleFile, use.begin,
                format("room %s has an empty use list", roomLabel(*room).c_str()));
    }
}

// ---- Files in the directory ----

// The name on disk: `name` itself, else the first entry that equals it
// ignoring case (as the menu looks names up).
bool findFile(const std::string& dir, const char* name, std::string& path) {
    struct stat info;
    path = dir + "/" + name;
    if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(d)) {
        if (strcasecmp(entry->d_name, name) == 0) {
            path = dir + "/" + entry->d_name;
            found = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
            break;
        }
    }
    closedir(d);
    return found;
}

int printDiagnostics() {
    reportHeldCounts();
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return a.file != b.file ? a.file < b.file : a.line < b.line;
                     });
    int errors = 0;
    for (const Diagnostic& d : diagnostics) {
        const char* severity = d.severity == Severity::Error ? "error" : "warning";
        if (d.severity == Severity::Error) ++errors;
        if (d.line > 0)
            std::fprintf(stderr, "%s:%d: %s: %s\n", files[d.file].shown.c_str(), d.line, severity,
                         d.text.c_str());
        else
            std::fprintf(stderr, "%s: %s: %s\n", files[d.file].shown.c_str(), severity,
                         d.text.c_str());
    }
    return errors;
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

    for (int f = 0; f < kFileCount; ++f) {
        DataFile& data = files[f];
        data.present = findFile(root, kFileNames[f], data.diskPath);
        std::string onDisk = data.diskPath.substr(data.diskPath.rfind('/') + 1);
        data.shown = shownDir + (data.present ? onDisk : std::string(kFileNames[f]));
        if (data.present) {
            readDataFile(f);
        } else if (f != kRoomFile) {
            reportEditor(f, 0, Severity::Error,
                         f == kSampleFile
                             ? "file not found: the menu ends at start-up with run-time error 2"
                             : "file not found: choosing a hierarchy of this listing ends the "
                               "menu with run-time error 2");
        }
    }

    if (!makeScratch()) {
        std::fprintf(stderr, "checkdata: cannot make a scratch directory: %s\n",
                     std::strerror(errno));
        removeScratch();
        return 2;
    }
    setProgramEndHook(menuEnded);
    try {
        // A file of LF-ended lines is one line to the menu: its one finding says so.
        for (int f = kPart1; f <= kGen2; ++f)
            if (files[f].present && !files[f].lfOnly) scanListing(f);
        for (Section& section : sections) checkSection(section);
        if (files[kSampleFile].present && !files[kSampleFile].lfOnly) {
            scanSample();
            checkRooms();
            checkDepartments();
            for (const Room& room : rooms)
                if (room.header > 0 && room.use.begin > 0 &&
                    firstContaining(room.name) == room.header)
                    checkUseList(room.use, &room);
        }
        checkCurrentRoom();
        for (const Section& section : sections) checkFilters(section);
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
    std::string dir = ".";
    std::string shown;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg.size() > 1 && arg[0] == '-') || i > 1) {
            std::fprintf(stderr,
                         "checkdata: unexpected argument '%s'\nUsage: checkdata [DIR]; "
                         "checkdata --help tells more\n",
                         argv[i]);
            return 2;
        }
        dir = argv[i];
        shown = dir;
        if (!shown.empty() && shown.back() != '/') shown += '/';
    }
    return run(dir, shown);
}
