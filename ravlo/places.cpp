#include "places.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "directory/grammar.h"

namespace {

// The files navmenu reads; CURROOM.$$$ and TEMPFILE.$$$ are the run
// directory's own and never linked, and so is YOURINFO.$$$: a site's would
// give every user one user's address.
constexpr const char* kDataFiles[] = {kDirectoryFileName,      kListingNames[0].data(),
                                      kListingNames[1].data(), kListingNames[2].data(),
                                      kListingNames[3].data(), kReaderFileName};

template <int N>
bool join(char (&out)[N], std::string_view dir, std::string_view name) {
    int written = std::snprintf(out, N, "%.*s/%.*s", static_cast<int>(dir.size()), dir.data(),
                                static_cast<int>(name.size()), name.data());
    return written > 0 && written < N;
}

bool isRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The entry of `dir` named `name`, exactly or else ignoring case (of
// several, the first in byte order), as the line files find it.
bool findFileIn(const char* dir, const char* name, char (&path)[kPathMax]) {
    if (join(path, dir, name) && isRegularFile(path)) return true;
    DIR* listing = opendir(dir);
    if (listing == nullptr) return false;
    char best[kPathMax] = {};
    while (dirent* entry = readdir(listing)) {
        char candidate[kPathMax];
        if (strcasecmp(entry->d_name, name) == 0 && join(candidate, dir, entry->d_name) &&
            isRegularFile(candidate) && (best[0] == '\0' || std::strcmp(candidate, best) < 0))
            std::memcpy(best, candidate, sizeof best);
    }
    closedir(listing);
    if (best[0] == '\0') return false;
    std::memcpy(path, best, sizeof path);
    return true;
}

bool holdsData(const char* dir) {
    char path[kPathMax];
    return findFileIn(dir, kDirectoryFileName, path);
}

// The directory ravlo's program file stands in.
bool ownDirectory(char (&dir)[kPathMax]) {
    ssize_t length = readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (length <= 0) return false;
    dir[length] = '\0';
    char* slash = std::strrchr(dir, '/');
    if (slash == nullptr) return false;
    *slash = '\0';
    return true;
}

bool isExecutable(const char* path) { return isRegularFile(path) && access(path, X_OK) == 0; }

bool findNavmenu(char (&path)[kPathMax]) {
    char own[kPathMax];
    if (ownDirectory(own) && join(path, own, "navmenu") && isExecutable(path)) return true;
    const char* search = std::getenv("PATH");
    if (search == nullptr) return false;
    for (std::string_view rest = search; !rest.empty();) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) dir = ".";
        if (join(path, dir, "navmenu") && isExecutable(path)) return true;
    }
    return false;
}

bool findSetup(char (&path)[kPathMax]) {
    char own[kPathMax];
    for (const char* name : {"navmenu-setup", "setup"})
        if (ownDirectory(own) && join(path, own, name) && isExecutable(path)) return true;
    const char* search = std::getenv("PATH");
    for (std::string_view rest = search != nullptr ? search : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (!dir.empty() && join(path, dir, "navmenu-setup") && isExecutable(path)) return true;
    }
    path[0] = '\0';
    return false;
}

// The site's own data (a package's conffiles live in /etc), else the demo;
// a site directory that is there but gives no sample.txt is said in `notice`.
bool siteData(char (&data)[kPathMax], char (&notice)[kNoticeMax]) {
    char own[kPathMax], prefix[kPathMax];
    if (!ownDirectory(own)) return false;
    char up[kPathMax + 8];
    std::snprintf(up, sizeof up, "%s/..", own);
    if (realpath(up, prefix) == nullptr) return false;
    char dir[kPathMax + 32];
    if (std::strcmp(prefix, "/usr") == 0) {
        std::snprintf(dir, sizeof dir, "/etc/navmenu");
    } else {
        std::snprintf(dir, sizeof dir, "%s/etc/navmenu",
                      std::strcmp(prefix, "/") == 0 ? "" : prefix);
    }
    if (holdsData(dir) && realpath(dir, data) != nullptr) return true;
    struct stat info;
    bool there = stat(dir, &info) == 0 && S_ISDIR(info.st_mode);
    if ((there && access(dir, R_OK | X_OK) != 0) || (!there && errno == EACCES)) {
        std::snprintf(notice, sizeof notice,
                      "ravlo: %.200s cannot be read (%s); the demo's data stand in.", dir,
                      std::strerror(EACCES));
    } else if (there) {
        std::snprintf(notice, sizeof notice,
                      "ravlo: %.200s holds no sample.txt; the demo's data stand in.", dir);
    }
    std::snprintf(dir, sizeof dir, "%s/share/navmenu/demo", prefix);
    return holdsData(dir) && realpath(dir, data) != nullptr;
}

bool makeDirectory(const char* path) {
    if (mkdir(path, 0700) == 0 || errno == EEXIST) {
        struct stat info;
        return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

// Each directory of `path` in turn, the last made 0700.
bool makeDirectories(char (&path)[kPathMax]) {
    for (char* slash = std::strchr(path + 1, '/'); slash != nullptr;
         slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        bool made = makeDirectory(path);
        *slash = '/';
        if (!made) return false;
    }
    return makeDirectory(path);
}

}  // namespace

bool stateDirectory(char (&dir)[kPathMax]) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    int written = 0;
    if (state != nullptr && state[0] == '/') {
        written = std::snprintf(dir, sizeof dir, "%s/ravlo", state);
    } else if (home != nullptr && home[0] == '/') {
        written = std::snprintf(dir, sizeof dir, "%s/.local/state/ravlo", home);
    } else {
        return false;
    }
    return written > 0 && written < kPathMax && makeDirectories(dir);
}

namespace {

// The state directory is the user's alone: whoever else could write it
// could plant the files the menu reads, and with them the commands it hands
// off. A directory of the user's own is made 0700; anything else (another
// user's, a link to one, not a directory) is refused, saying what to mend.
bool stateDirectoryIsOurs(const char* dir, char* failure, int size) {
    struct stat link, info;
    if (lstat(dir, &link) != 0 || stat(dir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::snprintf(failure, size, "the state directory %s is no directory: remove it", dir);
        return false;
    }
    if (link.st_uid != geteuid() || info.st_uid != geteuid()) {
        std::snprintf(failure, size,
                      "the state directory %s %s another user's: remove it, or set "
                      "XDG_STATE_HOME to a directory of your own",
                      dir, S_ISLNK(link.st_mode) ? "is a link to a directory of" : "is");
        return false;
    }
    if ((info.st_mode & 07777) != 0700 && chmod(dir, 0700) != 0) {
        std::snprintf(failure, size, "cannot make the state directory %s private (0700): %s", dir,
                      std::strerror(errno));
        return false;
    }
    return true;
}

// The menu's files in the state directory, under every case of their names
// (the menu finds them ignoring case): ravlo's own links, or files of the
// user's that nobody else can write. Anything else is refused.
bool entriesAreOurs(const char* run, char* failure, int size) {
    constexpr const char* kOwn[] = {kRoomFileName, kCommandFileName};
    DIR* listing = opendir(run);
    if (listing == nullptr) return true;
    bool ours = true;
    while (dirent* entry = readdir(listing)) {
        bool known = false;
        for (const char* name : kDataFiles) known = known || strcasecmp(entry->d_name, name) == 0;
        for (const char* name : kOwn) known = known || strcasecmp(entry->d_name, name) == 0;
        struct stat info;
        if (!known || fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(info.st_mode)) continue;  // checked as ravlo makes its links
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 022) == 0)
            continue;
        std::snprintf(failure, size, "%s in the state directory %s is %s: remove it", entry->d_name,
                      run,
                      !S_ISREG(info.st_mode)     ? "not a file"
                      : info.st_uid != geteuid() ? "another user's"
                                                 : "writable by others");
        ours = false;
        break;
    }
    closedir(listing);
    return ours;
}

// A link in `run` to each data file of `data` that `run` does not hold as a
// file of its own (setup's READER.$$$ and YOURINFO.$$$ written there stay).
// A link that points elsewhere than ravlo would put it, and a link under
// another case of the name, go.
bool linkData(const char* data, const char* run, char* failure, int size) {
    DIR* listing = opendir(run);
    while (dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
        struct stat info;
        bool known = false;
        for (const char* name : kDataFiles)
            known = known ||
                    (strcasecmp(entry->d_name, name) == 0 && std::strcmp(entry->d_name, name) != 0);
        if (known && fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode))
            unlinkat(dirfd(listing), entry->d_name, 0);
    }
    if (listing != nullptr) closedir(listing);
    for (const char* name : kDataFiles) {
        char target[kPathMax], link[kPathMax];
        if (!join(link, run, name)) return false;
        struct stat info;
        if (lstat(link, &info) == 0 && !S_ISLNK(info.st_mode)) continue;
        if (!findFileIn(data, name, target)) {
            unlink(link);  // an old link to a file that is gone
            continue;
        }
        char now[kPathMax];
        ssize_t length = readlink(link, now, sizeof now - 1);
        if (length > 0 && static_cast<size_t>(length) == std::strlen(target) &&
            std::memcmp(now, target, static_cast<size_t>(length)) == 0)
            continue;
        unlink(link);
        if (symlink(target, link) != 0) {
            std::snprintf(failure, size, "cannot link %s into %s: %s", name, run,
                          std::strerror(errno));
            return false;
        }
    }
    return true;
}

// What navmenu writes in `run` must be writable as a file: a directory
// there would fail every hand-off.
bool runFilesWritable(const char* run, char* failure, int size) {
    for (const char* name : {kRoomFileName, kCommandFileName}) {
        char path[kPathMax];
        struct stat info;
        if (!join(path, run, name) || lstat(path, &info) != 0) continue;
        if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) continue;
        std::snprintf(failure, size, "%s in %s is not a file: remove it", name, run);
        return false;
    }
    return true;
}

}  // namespace

bool findPlaces(Places& places, char* failure, int size) {
    places = Places{};
    if (!findNavmenu(places.navmenu)) {
        std::snprintf(failure, size, "navmenu was found neither beside ravlo nor on PATH");
        return false;
    }
    char here[kPathMax];
    if (getcwd(here, sizeof here) == nullptr) {
        std::snprintf(failure, size, "cannot tell the current directory: %s", std::strerror(errno));
        return false;
    }
    if (holdsData(here)) {
        std::snprintf(places.data, sizeof places.data, "%s", here);
    } else if (!siteData(places.data, places.notice)) {
        std::snprintf(failure, size,
                      "no sample.txt here, and neither site data (/etc/navmenu or "
                      "PREFIX/etc/navmenu) nor the demo (PREFIX/share/navmenu/demo)");
        return false;
    }
    if (std::strcmp(places.data, here) == 0 && access(here, W_OK) == 0) {
        std::snprintf(places.run, sizeof places.run, "%s", here);
    } else {
        places.linked = true;
        if (!stateDirectory(places.run)) {
            std::snprintf(failure, size,
                          "cannot make the state directory ($XDG_STATE_HOME/ravlo or "
                          "~/.local/state/ravlo): %s",
                          std::strerror(errno));
            return false;
        }
        if (!stateDirectoryIsOurs(places.run, failure, size) ||
            !linkData(places.data, places.run, failure, size))
            return false;
        char info[kPathMax];
        struct stat old;
        if (join(info, places.run, kYourInfoFileName) && lstat(info, &old) == 0 &&
            S_ISLNK(old.st_mode))
            unlink(info);  // linked by an earlier version
        if (!entriesAreOurs(places.run, failure, size)) return false;
    }
    if (!runFilesWritable(places.run, failure, size)) return false;
    findSetup(places.setup);
    if (!join(places.downloads, places.run, "downloads")) {
        std::snprintf(failure, size, "the path of %s is too long", places.run);
        return false;
    }
    return true;
}

bool answersMissing(const Places& places) {
    char path[kPathMax];
    return !findFileIn(places.run, kYourInfoFileName, path) ||
           !findFileIn(places.run, kReaderFileName, path);
}

bool startupProblem(const Places& places, char* text, int size) {
    for (const char* name : {kDirectoryFileName, kReaderFileName}) {
        char path[kPathMax];
        bool found = findFileIn(places.run, name, path);
        int fd = found ? open(path, O_RDONLY | O_CLOEXEC) : -1;
        if (fd >= 0) {
            close(fd);
            continue;
        }
        bool reader = std::strcmp(name, kReaderFileName) == 0;
        const char* mend = reader ? "ravlo --setup writes it" : "checkdata --site finds why";
        if (!found) {
            std::snprintf(text, size, "ravlo: navmenu cannot start: %s is missing; %s.", name,
                          mend);
        } else {
            std::snprintf(text, size, "ravlo: navmenu cannot start: %s cannot be read (%s); %s.",
                          name, std::strerror(errno), mend);
        }
        return true;
    }
    return false;
}

void firstLineOf(const char* dir, const char* name, char* out, int size) {
    out[0] = '\0';
    char path[kPathMax];
    if (!findFileIn(dir, name, path)) return;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t got = read(fd, out, static_cast<size_t>(size - 1));
    close(fd);
    int length = got > 0 ? static_cast<int>(got) : 0;
    for (int i = 0; i < length; ++i) {
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\0' || out[i] == 0x1a) {
            length = i;
            break;
        }
    }
    out[length] = '\0';
}
