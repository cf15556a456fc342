/*
 * Reads the netrc file in one go and scans it word by word, collecting the login of the matching
 * entry until the next entry starts. The caller's `login` is written only with the result `found`,
 * and `error` only with `refused`. The permission check comes last, because it matters only when
 * the chosen entry turned out to hold a password.
 */
#include "netrc.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A non-empty HOME wins over the password database. With neither, the result is empty and the path
// becomes "/.netrc".
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace

NetrcResult findLogin(const std::string& host, Login& login, std::string& error) {
    std::string path = homeDirectory() + "/.netrc";
    std::ifstream in(path);
    if (!in) {
        // Having no file at all is normal and means no login; other failures, such as a denied
        // read, are reported.
        if (errno == ENOENT) return NetrcResult::none;
        error = "cannot read " + path + ": " + std::strerror(errno);
        return NetrcResult::refused;
    }
    std::stringstream words;
    words << in.rdbuf();

    // Tokens are separated by blanks and line ends; "macdef NAME" is followed
    // by a macro that runs to the next empty line.
    bool inEntry = false, found = false;
    Login entry;
    std::string word;
    while (words >> word) {
        bool starts = word == "machine" || word == "default";
        // Nothing marks the end of an entry but the start of the next, so the scan stops here only
        // after a match.
        if (starts && found) break;  // the entry before was the one
        if (word == "machine") {
            std::string name;
            words >> name;
            inEntry = strcasecmp(name.c_str(), host.c_str()) == 0;
            found = inEntry;
        } else if (word == "default") {
            inEntry = found = true;
        } else if (word == "login" || word == "password" || word == "account") {
            // The value is consumed for other hosts' entries too; otherwise a password spelled
            // "machine" would be taken as a keyword.
            std::string value;
            words >> value;
            if (inEntry && word == "login") entry.user = value;
            if (inEntry && word == "password") entry.password = value;
        } else if (word == "macdef") {
            std::string line;
            // This first read takes the rest of the "macdef" line; without it the loop would begin
            // in the middle of that line.
            std::getline(words, line);
            while (std::getline(words, line) && !line.empty()) {
            }
        }
    }
    if (!found) return NetrcResult::none;

    struct stat info;
    if (!entry.password.empty() && stat(path.c_str(), &info) == 0 &&
        ((info.st_mode & 077) != 0 || info.st_uid != getuid())) {
        error = path + " holds a password and others may read it or it is not yours (chmod 600 " +
                path + ")";
        return NetrcResult::refused;
    }
    login = entry;
    return NetrcResult::found;
}
