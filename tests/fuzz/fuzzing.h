// What the fuzz targets share: a private working directory (the loaders read
// fixed names from the current one), quick file writes, the split of an input
// into field values and file bytes, and the checks every target makes.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

inline std::string& privateDirectory() {
    static std::string dir;
    return dir;
}

inline void removePrivateDirectory() {
    const std::string& dir = privateDirectory();
    if (dir.empty()) return;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            unlink((dir + "/" + entry->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

// Makes a fresh temporary directory the current one for the whole run; it is
// removed when the run ends normally. It lies in memory (/dev/shm) where it
// can: every input rewrites files, and a disk file system flushes a truncated
// file on close, which costs more than the code under test.
inline void enterPrivateDirectory() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/navmenu-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        std::perror("navmenu fuzz: private directory");
        std::abort();
    }
    privateDirectory() = pattern;
    std::atexit(removePrivateDirectory);
}

// Makes `name` hold exactly `bytes`. Overwritten in place and then cut, not
// emptied first, so the pages of the last input are reused.
inline void writeBytes(const char* name, std::string_view bytes) {
    int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) std::abort();
        done += static_cast<size_t>(put);
    }
    if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) std::abort();
    close(fd);
}

// Takes the bytes up to the first LF as a field value off the front of
// `rest`; without an LF the whole rest is the field.
inline std::string_view takeField(std::string_view& rest) {
    size_t end = rest.find('\n');
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

// The lines of a file as the line rules make them: cut at the first Ctrl-Z;
// a line ends at CR, and an LF right after it belongs to the line end.
inline std::vector<std::string_view> modelLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t cr = bytes.find('\r', at);
        if (cr == std::string_view::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, cr - at));
        at = cr + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

// The first `width` characters (all of a shorter text).
inline std::string_view cut(std::string_view text, size_t width) { return text.substr(0, width); }

// The lowest free descriptor: the same before and after a load when the load
// closed every file it opened.
inline int lowestFreeDescriptor() {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    close(fd);
    return fd;
}

// A broken promise: says which, then aborts so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "navmenu fuzz: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

}  // namespace fuzzing
