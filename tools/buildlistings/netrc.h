// A login for a host from the user's ~/.netrc, the file ftp and other
// network clients read.
#pragma once

#include <string>

struct Login {
    std::string user;
    std::string password;
};

enum class NetrcResult { found, none, refused };

// The first "machine HOST" entry of $HOME/.netrc (host names compared
// ignoring case), else its "default" entry. `none` when the file or an entry
// is missing. `refused`, with `error` saying why, when the file cannot be
// read or holds a password while others may read it or it belongs to
// someone else (the rule ftp keeps).
NetrcResult findLogin(const std::string& host, Login& login, std::string& error);
