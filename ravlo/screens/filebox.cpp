/*
 * Lists the regular files of one folder in pages and lets the user read or delete them, on a drawn
 * screen or, when showingLines() is true, as plain lines; only the drawn screen uploads. Both
 * modes fill the same static table through readFolder, so an index into it holds only until the
 * next read. Programs that need the terminal run between endOwnScreen and beginOwnScreen, after
 * which the page is drawn or listed again.
 */
#include "screens/filebox.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "children.h"
#include "console.h"
#include "cp437.h"
#include "keywait.h"
#include "places.h"
#include "screens/look.h"
#include "screens/ownscreen.h"
#include "trimmed.h"

namespace {

struct ReceivedFile {
    // Paths are built from this one; `shown` may have lost characters to "?" and would not find
    // the file again.
    char name[256];   // as on disk
    char shown[256];  // as the screen shows it: code page 437
    long long size;
    time_t changed;
};

ReceivedFile files[kFileBoxMax];
int fileCount = 0;
int unlisted = 0;  // regular files past the capacity

// The list fills rows 3 to 20, which leaves row 22 for the keys and 23 for messages inside the
// frame that ends at row 25.
constexpr int kFirstRow = 3, kPageRows = 18, kMessageRow = 23;

// A file name as code page 437 text: names are in the user's locale, UTF-8
// where that is the locale's, and each character is shown as its code page
// 437 glyph ("?" where there is none, or where the bytes are no UTF-8).
void showName(const char* name, char (&out)[256]) {
    size_t at = 0, length = std::strlen(name);
    int put = 0;
    bool utf8 = localeIsUtf8();
    while (at < length && put < static_cast<int>(sizeof out) - 1) {
        unsigned char lead = static_cast<unsigned char>(name[at]);
        if (!utf8 || lead < 0x80) {
            out[put++] = static_cast<char>(lead);
            ++at;
            continue;
        }
        // The lead byte tells how many continuation bytes follow; stray continuation bytes, C0, C1
        // and F5 upward begin no sequence and give -1. For C3 A9, `extra` is 1 and `code` goes
        // from 3 to 3 * 64 + 41 = 233, which is U+00E9.
        int extra = lead >= 0xf5 ? -1 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : -1;
        char32_t code = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0f : lead & 0x1f;
        // The last index may reach the terminating zero, which fails the continuation test, so a
        // sequence cut off by the end of the name is refused without reading past it.
        bool whole = extra > 0 && at + extra < length + 1;
        for (int i = 1; whole && i <= extra; ++i) {
            unsigned char next = static_cast<unsigned char>(name[at + i]);
            whole = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        int shown = whole ? unicodeToCp437(code) : -1;
        out[put++] = shown > 0 ? static_cast<char>(shown) : '?';
        // After a bad sequence only one byte is skipped, so decoding picks up again at the next
        // possible lead byte.
        at += whole ? static_cast<size_t>(extra) + 1 : 1;
    }
    out[put] = '\0';
}

// The regular files of `dir`. Only the directory stream is allocated, once
// each time the file box opens: that is no per-key path.
void readFolder(const char* dir) {
    // Emptied before the folder is opened, so one that cannot be opened shows as an empty list
    // instead of the previous one.
    fileCount = unlisted = 0;
    DIR* folder = opendir(dir);
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        struct stat info;
        // The flag 0 follows symbolic links: a link to a regular file is listed with its target's
        // size and date, while a dangling one fails here and is skipped.
        if (entry->d_name[0] == '.' || fstatat(dirfd(folder), entry->d_name, &info, 0) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (fileCount == kFileBoxMax) {
            ++unlisted;
            continue;
        }
        ReceivedFile& file = files[fileCount++];
        std::snprintf(file.name, sizeof file.name, "%s", entry->d_name);
        showName(file.name, file.shown);
        file.size = static_cast<long long>(info.st_size);
        file.changed = info.st_mtime;
    }
    closedir(folder);
    // Names compare byte by byte, so "Z.txt" comes before "a.txt" whatever the locale.
    std::sort(files, files + fileCount, [](const ReceivedFile& a, const ReceivedFile& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
}

// Name, size and date in 69 columns.
void describeFile(const ReceivedFile& file, char (&line)[80]) {
    char date[20];
    std::tm local = {};
    localtime_r(&file.changed, &local);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    // 38 for the name, 12 for the size, 16 for the date and three blanks make the 69; written from
    // column 8, the line ends at 76, clear of the border in 79.
    std::snprintf(line, sizeof line, "%-38.38s %12lld  %s", file.shown, file.size, date);
}

constexpr const char* kNoFiles = "No files received yet.";

void drawPage(int top) {
    // The frame clears the screen, marker and message row included, so runFileBox puts both back
    // at the top of its loop.
    drawLookFrame(1, 25, " FILE BOX:");
    if (fileCount == 0) {
        writeLookText(8, kFirstRow, kNoFiles, kLightGrey);
        // With no files no marker is drawn, and it is the marker that otherwise sets the focus.
        setFocus(kLookTextColumn, kFirstRow);
    }
    for (int row = 0; row < kPageRows && top + row < fileCount; ++row) {
        char line[80];
        describeFile(files[top + row], line);
        writeLookText(8, kFirstRow + row, line);
    }
    char keys[80];
    std::snprintf(keys, sizeof keys, "[ENTER] Read   [D] Delete   [U] Upload   \x1b/ESC Back%s",
                  unlisted > 0 ? "   (more files than shown)" : "");
    writeLookText(3, 22, keys, kLightGrey);
}

void sayOnRow(const char* text) {
    writeLookText(3, kMessageRow,
                  "                                                                            ");
    // 76 characters from column 3 end at 78, just before the border. Empty text simply wipes the
    // row.
    writeLookText(3, kMessageRow, std::string_view(text).substr(0, 76), kYellow);
}

template <int N>
bool pathOf(char (&out)[N], const char* dir, const char* name) {
    int written = std::snprintf(out, N, "%s/%s", dir, name);
    // snprintf returns the length it needed, so a path that was cut gives false and no other file
    // is opened or deleted by mistake: "dir/name" needs 8 characters and does not fit N = 8.
    return written > 0 && written < N;
}

// The pager: $PAGER as the user's shell would run it, else less, else more.
// False when no pager could be started.
bool openInPager(const char* path) {
    const char* pager = std::getenv("PAGER");
    endOwnScreen();
    ChildEnd end;
    if (pager != nullptr && pager[0] != '\0') {
        char script[512];
        std::snprintf(script, sizeof script, "%s \"$1\"", pager);
        // The shell parses only $PAGER, so its options work; the path arrives as $1 in quotes, and
        // blanks or quotes in a file name are not interpreted. "pager" fills $0.
        const char* argv[] = {"/bin/sh", "-c", script, "pager", path, nullptr};
        end = runChild(argv, nullptr);
    } else {
        const char* less[] = {"less", path, nullptr};
        end = runChild(less, nullptr);
        // 127 is the shell's status for a command not found and is taken here as "could not be
        // started". Any other status of less counts as having run, and a $PAGER that is missing
        // does not fall back to less.
        if (end.exited && end.status == 127) {
            const char* more[] = {"more", path, nullptr};
            end = runChild(more, nullptr);
        }
    }
    beginOwnScreen();
    showCursor(false);
    return !(end.exited && end.status == 127);
}

void sayPlainPage(int top) {
    char line[128];  // sayPlainLine cuts it to the width
    // Rounded up: 40 files give (40 + 17) / 18 = 3 pages, and top 18 is page 2.
    std::snprintf(line, sizeof line, "FILE BOX, page %d of %d:", top / kPageRows + 1,
                  fileCount > 0 ? (fileCount + kPageRows - 1) / kPageRows : 1);
    sayPlainLine(line);
    if (fileCount == 0) sayPlainLine(kNoFiles);
    for (int n = top; n < top + kPageRows && n < fileCount; ++n) {
        char file[80];
        describeFile(files[n], file);
        std::snprintf(line, sizeof line, "%2d. %s", n + 1, file);
        sayPlainLine(line);
    }
    if (unlisted > 0) sayPlainLine("(more files than shown)");
}

// The plain lines: a number reads that file, d and a number deletes it
// after a question, + and - page, < or an empty line back.
void runPlainFileBox(const char* downloads) {
    readFolder(downloads);
    int top = 0;
    sayPlainPage(top);
    for (;;) {
        writeText("Choose (a number reads, d and a number deletes, + - <): ");
        BoundedText<80> typed = readPlainLine();
        if (typed.empty() || typed == "<") return;
        std::string_view text = typed;
        bool deleting = text.starts_with("d");
        if (deleting) text.remove_prefix(1);
        text = trimmedFront(text);
        // plainNumber gives 0 for anything but digits, so "+" and "-" pass on to the branches
        // below; "d 3" becomes 3 and picks files[2].
        int n = plainNumber(text);
        char path[kPathMax];
        if (n >= 1 && n <= fileCount && pathOf(path, downloads, files[n - 1].name)) {
            if (!deleting) {
                if (!openInPager(path))
                    sayPlainLine("No pager: set PAGER, or install less or more.");
            } else {
                char question[120];
                std::snprintf(question, sizeof question, "Delete %.60s? (y/n) ",
                              files[n - 1].shown);
                writeText(question);
                BoundedText<80> answer = readPlainLine();
                if ((answer == "y" || answer == "Y") && unlink(path) != 0) {
                    char failure[160];
                    std::snprintf(failure, sizeof failure, "Not deleted: %s.",
                                  std::strerror(errno));
                    sayPlainLine(failure);
                }
            }
            // The folder may have changed meanwhile and the numbers with it, so the first page is
            // listed anew before another number is taken.
            readFolder(downloads);
            top = 0;
        } else if (typed == "+" && top + kPageRows < fileCount) {
            top += kPageRows;
        } else if (typed == "-" && top >= kPageRows) {
            top -= kPageRows;
        } else {
            sayPlainLine("Type a file's number, d and its number, or < to go back.");
            continue;
        }
        sayPlainPage(top);
    }
}

// The file sent with the session's upload, the user's terminal the sender's
// meanwhile; the outcome goes to `message`.
void uploadFile(Outcome (*upload)(const char*), const char* path, const char* name,
                char (&message)[160]) {
    // The header's default for `upload` is null, so the key still gets an answer when there is no
    // session.
    if (upload == nullptr) {
        std::snprintf(message, sizeof message, "No other side to send files to.");
        return;
    }
    endOwnScreen();
    Outcome outcome = upload(path);
    beginOwnScreen();
    showCursor(false);
    if (outcome.ending == Ending::Ran) {
        std::snprintf(message, sizeof message, "Sent %.60s to the host.", name);
    } else {
        std::snprintf(message, sizeof message, "%s", outcome.reason);
    }
}

}  // namespace

void runFileBox(const char* downloads, Outcome (*upload)(const char* path)) {
    if (showingLines()) return runPlainFileBox(downloads);
    showCursor(false);
    readFolder(downloads);
    int cursor = 0, top = 0;
    drawPage(top);
    char message[160] = {};
    for (;;) {
        // The cursor stays within the list and `top` is the multiple of 18 at or below it: cursor
        // 20 gives top 18 and row 3 + 2 = 5.
        if (fileCount > 0) drawLookMarker(kFirstRow + cursor - top, true);
        if (message[0] != '\0') sayOnRow(message);
        // Cleared once written, so a message stays on the screen until the next key and is not
        // repeated.
        message[0] = '\0';
        int key = readKey();
        // An extended key arrives as two reads; the second must be taken here, or it would count
        // as the next key.
        int scan = key == kExtended ? readKey() : -1;
        if (scan == kScanLeft || key == kKeyEscape) return;
        sayOnRow("");
        // With an empty list only going back works; the code below indexes files[cursor].
        if (fileCount == 0) continue;
        drawLookMarker(kFirstRow + cursor - top, false);
        if (scan == kScanUp && cursor > 0) --cursor;
        if (scan == kScanDown && cursor < fileCount - 1) ++cursor;
        if (scan == kScanPageUp) cursor = cursor >= kPageRows ? cursor - kPageRows : 0;
        // A page down past the end lands on the last file: from 25 among 40 files, 43 is too far
        // and the cursor becomes 39.
        if (scan == kScanPageDown)
            cursor = cursor + kPageRows < fileCount ? cursor + kPageRows : fileCount - 1;
        char path[kPathMax];
        bool named = pathOf(path, downloads, files[cursor].name);
        if (key == kKeyEnter && named) {
            if (!openInPager(path))
                std::snprintf(message, sizeof message,
                              "No pager: set PAGER, or install less or more.");
            readFolder(downloads);
        } else if ((key == 'u' || key == 'U') && named) {
            uploadFile(upload, path, files[cursor].name, message);
        } else if ((key == 'd' || key == 'D') && named) {
            char question[120];
            std::snprintf(question, sizeof question, "Delete %.60s? (y/n)", files[cursor].shown);
            sayOnRow(question);
            setFocus(3, kMessageRow);  // the question is what is to be read now
            int answer = readKey();
            // Takes the second half of an extended key, which would otherwise be read as a command
            // after the question.
            if (answer == kExtended) readKey();
            if (answer == 'y' || answer == 'Y') {
                if (unlink(path) != 0)
                    std::snprintf(message, sizeof message, "Not deleted: %s.",
                                  std::strerror(errno));
                readFolder(downloads);
            }
        } else {
            int page = cursor / kPageRows * kPageRows;
            // Within the same page only the marker moves, and the loop's top draws it; the full
            // redraw is kept for a page change.
            if (page == top) continue;
            top = page;
            drawPage(top);
            continue;
        }
        // The list may have shrunk: deleting the last of 19 files leaves cursor 18 with 18 files,
        // so it becomes 17 and the page goes back to top 0.
        if (cursor >= fileCount) cursor = fileCount > 0 ? fileCount - 1 : 0;
        top = cursor / kPageRows * kPageRows;
        drawPage(top);
    }
}
