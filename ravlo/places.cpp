#include "places.h"

#include <dirent.h>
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

// The files navmenu and ravlo read; CURROOM.$$$ and TEMPFILE.$$$ are the
// run directory's own and never linked.
constexpr const char* kDataFiles[] = {kDirectoryFileName,      kListingNames[0].data(),
                                      kListingNames[1].data(), kListingNames[2].data(),
                                      kListingNames[3].data(), kReaderFileName,
                                      kYourInfoFileName};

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
bool findIn(const char* dir, const char* name, char (&path)[kPathMax]) {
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
    return findIn(dir, kDirectoryFileName, path);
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

bool siteData(char (&data)[kPathMax]) {
    char own[kPathMax];
    if (!ownDirectory(own)) return false;
    for (const char* under : {"site", "demo"}) {
        char dir[kPathMax + 32];
        std::snprintf(dir, sizeof dir, "%s/../share/navmenu/%s", own, under);
        if (holdsData(dir) && realpath(dir, data) != nullptr) return true;
    }
    return false;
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

// A link in `run` to each data file of `data` that `run` does not hold as a
// file of its own (setup's READER.$$$ and YOURINFO.$$$ written there stay).
bool linkData(const char* data, const char* run, char* failure, int size) {
    for (const char* name : kDataFiles) {
        char target[kPathMax], link[kPathMax];
        if (!join(link, run, name)) return false;
        struct stat info;
        if (lstat(link, &info) == 0 && !S_ISLNK(info.st_mode)) continue;
        if (!findIn(data, name, target)) {
            unlink(link);  // an old link to a file that is gone
            continue;
        }
        unlink(link);
        if (symlink(target, link) != 0) {
            std::snprintf(failure, size, "cannot link %s into %s: %s", name, run,
                          std::strerror(errno));
            return false;
        }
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
    } else if (!siteData(places.data)) {
        std::snprintf(failure, size,
                      "no sample.txt here, and no site data under the install prefix "
                      "(share/navmenu/site or share/navmenu/demo)");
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
        if (!linkData(places.data, places.run, failure, size)) return false;
    }
    if (!join(places.downloads, places.run, "downloads")) {
        std::snprintf(failure, size, "the path of %s is too long", places.run);
        return false;
    }
    return true;
}
