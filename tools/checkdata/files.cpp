/*
 * A data file is read twice: as raw bytes, to find where an editor's line numbers part from the
 * menu's, and through the line file, to get the text as the menu gets it. readDataFile joins the
 * two by index into the shared `files`, and needs the path that findFile gives. makeScratch comes
 * after the reading, since it links only files still marked present and then changes the current
 * directory. removeScratch deletes what was made there but does not return to the former
 * directory.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "diagnostics.h"
#include "linefile.h"

namespace checkdata {

DataFile files[kFileCount];

namespace {

LineFile lineFile;

enum class LineEnd { CrLf, Cr, None };

// Splits `bytes` as the line file does (a line ends at CR, an LF right
// after it belongs to the line end, Ctrl-Z ends the file), reporting the line
// ends that the menu reads differently from an editor, and gives each line's
// start, length, end and editor line.
struct RawLine {
    // Offset into the bytes of the whole file, from which readDataFile quotes the part of a long
    // line that is cut off.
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
            // An empty rest makes no line, so a file that ends with CR LF gets no extra empty line
            // at its end.
            if (end > pos) lines.push_back(raw);
            break;
        }
        if (bytes[end] == 26) {
            ctrlZ = true;
            if (end > pos) lines.push_back(raw);
            // Blanks, tabs, line ends and further Ctrl-Zs after the first Ctrl-Z are passed over,
            // so padding at the end of a file is not reported as lost text.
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
    // Without a single CR one finding stands for the whole file. lfOnly also keeps readDataFile
    // from reporting that one huge line as too long.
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

}  // namespace

// Lines are appended, so a second call for the same file would double them.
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
        // The bound holds until the two counts are compared below; a mismatch there ends the
        // program, because every later editor line number would be wrong.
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
        // The length is that of the whole line, as `text` is already cut. With a width of 200, a
        // line of 215 characters is quoted from offset 200 for min(30, 15) = 15 characters.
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

bool findFile(const std::string& dir, const char* name, std::string& path) {
    char resolved[kFileNameMax];
    // resolveName is given no directory, so the lookup runs inside `dir`. The descriptor leads
    // back afterwards, and failing to get back counts as not found, since relative names would
    // then mean something else.
    int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);  // no read right needed
    if (here < 0 || chdir(dir.c_str()) != 0) {
        if (here >= 0) close(here);
        return false;
    }
    resolveName(name, resolved);
    bool back = fchdir(here) == 0;
    close(here);
    path = dir + "/" + resolved;
    struct stat info;
    return back && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void checkTabs(int file, int n, std::string_view l) {
    size_t tab = l.find('\t');
    if (tab == std::string_view::npos) return;
    reportHeld(file, editorLine(file, n), kTab, Severity::Warning, "lines with tabs",
               format("tab in column %zu: the menu counts it as one column, while editors show "
                      "more, so the columns here are not what they look like",
                      tab + 1));
}

namespace {

std::string scratch;

}  // namespace

bool makeScratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/checkdata.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) return false;
    // Set before any link is made, so that removeScratch can clean up after a failure halfway.
    scratch = name.data();
    for (int f = 0; f < kFileCount; ++f) {
        // The room file gets no link because rooms.cpp writes a file of that name in the current
        // directory; through a link, that write would land in the user's own file.
        if (f == kRoomFile || !files[f].present) continue;
        std::string link = scratch + "/" + kFileNames[f];
        if (symlink(files[f].diskPath.c_str(), link.c_str()) != 0) return false;
    }
    return chdir(scratch.c_str()) == 0;
}

// unlink takes away the links, not the files they point to, and also the room file written during
// the checks. Names that are not there just fail. rmdir needs the directory empty, so it comes
// last; clearing `scratch` makes a second call do nothing.
void removeScratch() {
    if (scratch.empty()) return;
    for (const char* name : kFileNames) unlink((scratch + "/" + name).c_str());
    rmdir(scratch.c_str());
    scratch.clear();
}

}  // namespace checkdata
