/*
 * Fetches a newsgroups list from a news server over a non-blocking TCP socket, where each wait for
 * the network is bounded by a timeout. `fetchNewsgroups` connects, lets `converse` run the
 * dialogue and closes the socket. Commands go out one at a time through `ask`, which reads the
 * answer before the next is sent, so the shared input buffer stays in step with the dialogue.
 * Functions that can fail return false and leave the message for the user in `error`.
 */
#include "newsserver.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "netrc.h"

namespace {

// How long the server may stay silent, at the connection and at any read.
constexpr int kAnswerSeconds = 30;
// A line longer than this is no NNTP answer (RFC 3977 allows 512 octets).
constexpr size_t kLongestLine = 64 * 1024;

// The descriptor stays -1 until a connection stands, and nothing closes it on destruction: whoever
// opened the connection must close it.
struct Connection {
    int fd = -1;
    std::string name;  // HOST:PORT, for messages
    std::string buffer;
    size_t start = 0;  // where the next unread line begins in `buffer`
};

// At most 100 characters of what the server said, control characters shown
// as '?', so that a hostile answer cannot drive the user's terminal.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 100)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7F ? '?' : c;
    }
    return out;
}

// True means the socket is ready or has failed, since poll also wakes for errors and hang-ups; the
// caller's next socket call tells which. False means that the time ran out or poll itself failed.
// A signal restarts the full wait.
bool waitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    int ready;
    do {
        ready = poll(&p, 1, kAnswerSeconds * 1000);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool connectTo(Connection& c, const ServerAddress& server, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(server.host.c_str(), server.port.c_str(), &hints, &found);
    if (status != 0) {
        error = "cannot find the news server " + c.name + ": " + gai_strerror(status);
        return false;
    }
    std::string reason = "no address";
    // Tries the addresses in the order the resolver gave them and keeps the first that connects.
    // When all fail, `reason` tells of the last failed attempt to connect.
    for (addrinfo* a = found; a != nullptr && c.fd < 0; a = a->ai_next) {
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int result = connect(fd, a->ai_addr, a->ai_addrlen);
        if (result < 0 && errno == EINPROGRESS) {
            // Preset so that a wait that runs out is reported as a timeout. Otherwise SO_ERROR
            // replaces it with the outcome of the connection attempt, 0 for success.
            int soError = ETIMEDOUT;
            socklen_t length = sizeof soError;
            if (waitFor(fd, POLLOUT)) getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
            result = soError == 0 ? 0 : -1;
            // Puts the outcome where an immediate failure of connect leaves it, so one message
            // path below serves both.
            errno = soError;
        }
        if (result == 0) {
            c.fd = fd;
        } else {
            // The text is taken before close, which may change errno.
            reason = std::strerror(errno);
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (c.fd < 0) error = "cannot reach the news server " + c.name + ": " + reason;
    return c.fd >= 0;
}

bool sendLine(Connection& c, const std::string& line, std::string& error) {
    std::string data = line + "\r\n";
    size_t sent = 0;
    while (sent < data.size()) {
        // The socket may accept only part of the data, so the loop goes on from `sent`.
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the program.
        ssize_t n = send(c.fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (waitFor(c.fd, POLLOUT)) continue;
            // `n` is still negative here, so control falls into the failure branch below, with
            // this as the reason it reports.
            errno = ETIMEDOUT;
        }
        if (n <= 0) {
            error = c.name + " closed the connection (" + std::strerror(errno) + ")";
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The next line without its line end. `during` names what was going on, for
// the messages.
bool readLine(Connection& c, std::string& line, const std::string& during, std::string& error) {
    for (;;) {
        // Lines already received are handed out before the socket is touched again, since one
        // chunk often holds many lines.
        size_t end = c.buffer.find('\n', c.start);
        if (end != std::string::npos) {
            line.assign(c.buffer, c.start, end - c.start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            c.start = end + 1;
            return true;
        }
        // Only text still lacking its line end is measured, which keeps the buffer bounded however
        // much a server sends without a newline.
        if (c.buffer.size() - c.start > kLongestLine) {
            error = c.name + " sent a line of over 64 KiB " + during + ": not a news server";
            return false;
        }
        // Used-up bytes are dropped only when more input is needed, not after each line, which
        // would move the rest of the buffer every time.
        if (c.start > 0) {
            c.buffer.erase(0, c.start);
            c.start = 0;
        }
        if (!waitFor(c.fd, POLLIN)) {
            error = c.name + " sent nothing for " + std::to_string(kAnswerSeconds) + " s " + during;
            return false;
        }
        char chunk[16384];
        ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        // Even after a successful wait a non-blocking read can come up empty; that is no failure,
        // so wait again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            error = c.name + " closed the connection " + during;
            return false;
        }
        c.buffer.append(chunk, static_cast<size_t>(n));
    }
}

// The status code of an answer line: three digits and then a blank or the end.
int statusOf(const std::string& line) {
    bool digits = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                  std::isdigit(static_cast<unsigned char>(line[1])) &&
                  std::isdigit(static_cast<unsigned char>(line[2]));
    // "200 ready" and a bare "200" give 200, while "2000" and "200-x" give -1. After this check
    // the conversion cannot throw, as exactly three digits are left.
    if (!digits || (line.size() > 3 && line[3] != ' ')) return -1;
    return std::stoi(line.substr(0, 3));
}

// Reads one answer (the greeting when `command` is empty); false when there
// is none or it is not NNTP.
bool readAnswer(Connection& c, const std::string& command, int& status, std::string& line,
                std::string& error) {
    if (!readLine(c, line, command.empty() ? "before its greeting" : "after " + command, error)) {
        return false;
    }
    status = statusOf(line);
    if (status < 0) {
        error = c.name +
                (command.empty() ? " greeted with \"" : " answered " + command + " with \"") +
                shown(line) + "\": not a news server";
        return false;
    }
    return true;
}

// AUTHINFO USER and PASS from ~/.netrc; the password is sent and never shown.
bool logIn(Connection& c, const ServerAddress& server, std::string& error) {
    Login login;
    std::string netrcError;
    NetrcResult found = findLogin(server.host, login, netrcError);
    if (found == NetrcResult::refused) {
        error = c.name + " asks for a login, and " + netrcError;
        return false;
    }
    if (found == NetrcResult::none || login.user.empty()) {
        error = c.name + " asks for a login, and ~/.netrc has none for " + server.host;
        return false;
    }
    int status;
    std::string line;
    if (!sendLine(c, "AUTHINFO USER " + login.user, error) ||
        !readAnswer(c, "AUTHINFO USER", status, line, error)) {
        return false;
    }
    // 381 asks for the password. A server content with the user name alone answers 281 at once,
    // and the password is then not sent.
    if (status == 381) {
        if (!sendLine(c, "AUTHINFO PASS " + login.password, error) ||
            !readAnswer(c, "AUTHINFO PASS", status, line, error)) {
            return false;
        }
    }
    if (status != 281) {
        error = c.name + " refused the login of " + login.user + " from ~/.netrc: " + shown(line);
        return false;
    }
    return true;
}

// Sends `command`; logs in once when the server asks for it. `status` and
// `line` hold the final answer.
bool ask(Connection& c, const ServerAddress& server, const std::string& command, int& status,
         std::string& line, bool& loggedIn, std::string& error) {
    // True means only that a well-formed answer arrived, whatever its code; callers must still
    // judge `status`.
    if (!sendLine(c, command, error) || !readAnswer(c, command, status, line, error)) return false;
    if (status != 480 || loggedIn) return true;
    // Set before the retry, so that a second 480 is returned as the final answer instead of
    // starting another login. For example, MODE READER answered with 480 leads to a login and MODE
    // READER once more; the flag then holds for the later commands on this connection.
    loggedIn = true;
    return logIn(c, server, error) && ask(c, server, command, status, line, loggedIn, error);
}

// The lines of a multi-line answer up to its "." line, dot-stuffing undone.
bool readBlock(Connection& c, const std::string& command, std::string& block, bool namesOnly,
               std::string& error) {
    std::string line;
    for (;;) {
        if (!readLine(c, line, "in the middle of the answer to " + command, error)) return false;
        // This test must precede the removal of the extra dot: a text line "." arrives as ".." and
        // would otherwise end the block early.
        if (line == ".") return true;
        std::string_view text = line;
        if (text.rfind("..", 0) == 0) text.remove_prefix(1);
        // A LIST ACTIVE line such as "comp.lang.c 120 100 y" is cut to "comp.lang.c". A line
        // without blanks stays whole, because npos as a length means the rest.
        if (namesOnly) text = text.substr(0, text.find_first_of(" \t"));
        block.append(text);
        block += '\n';
    }
}

// Returns false in every case, so that callers can report a refusal and leave in one statement.
bool refused(const Connection& c, const std::string& what, const std::string& line,
             std::string& error) {
    error = c.name + " refused " + what + ": " + shown(line);
    return false;
}

// The greeting, MODE READER and the list, on an open connection.
bool converse(Connection& c, const ServerAddress& server, std::string& list, std::string& note,
              std::string& error) {
    int status;
    std::string line;
    bool loggedIn = false;
    if (!readAnswer(c, "", status, line, error)) return false;
    // 200 and 201 differ only in whether posting is allowed, which does not matter for reading a
    // list.
    if (status != 200 && status != 201) return refused(c, "the connection", line, error);
    // A server that serves only readers may not know MODE READER (a 5xx other
    // than 502): that is no refusal. A 400 (too busy, say) or a 502 is.
    if (!ask(c, server, "MODE READER", status, line, loggedIn, error)) return false;
    if (status != 200 && status != 201 && (status < 500 || status == 502)) {
        return refused(c, "to serve a reader", line, error);
    }
    if (!ask(c, server, "LIST NEWSGROUPS", status, line, loggedIn, error)) return false;
    if (status == 215) return readBlock(c, "LIST NEWSGROUPS", list, false, error);
    // Other 5xx codes, such as 503, mean that the server lacks this list, not that it turns the
    // user away, so the plain list of names is tried instead.
    if (status < 500 || status == 502) return refused(c, "LIST NEWSGROUPS", line, error);
    // Built before the next `ask`, which overwrites `line` with its own answer.
    note =
        c.name + " gives no descriptions (" + shown(line) + "): listing the names of LIST ACTIVE";
    if (!ask(c, server, "LIST ACTIVE", status, line, loggedIn, error)) return false;
    if (status != 215) return refused(c, "LIST ACTIVE", line, error);
    return readBlock(c, "LIST ACTIVE", list, true, error);
}

}  // namespace

// `server` is changed only when the whole text is accepted. Without a port in the text,
// `server.port` keeps the value the caller passed in.
bool parseServer(std::string_view text, ServerAddress& server) {
    std::string_view host = text, port;
    // Brackets separate the colons of an IPv6 address from the one before the port: "[A:B]:119"
    // gives host "A:B" and port "119". After the bracket only nothing or a colon with a port may
    // follow.
    if (text.rfind('[', 0) == 0) {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && (rest[0] != ':' || rest.size() == 1)) return false;
        if (!rest.empty()) port = rest.substr(1);
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        if (text.find(':', colon + 1) != std::string_view::npos)
            return false;  // a bare IPv6 address
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return false;
    }
    if (host.empty()) return false;
    if (!port.empty()) {
        // Five digits at most keep the conversion within an int; the range check then rejects 0
        // and 65536 to 99999. Leading zeros vanish in the stored form, "00119" becoming "119".
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return false;
        server.port = std::to_string(number);
    }
    server.host = host;
    return true;
}

bool fetchNewsgroups(const ServerAddress& server, std::string& list, std::string& note,
                     std::string& error) {
    Connection c;
    // Brackets are put back for messages only; the resolver gets the bare host.
    c.name = (server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host) +
             ":" + server.port;
    if (!connectTo(c, server, error)) return false;
    bool fetched = converse(c, server, list, note, error);
    // QUIT is a courtesy: the list is already complete, so its failures are ignored. After a
    // failed dialogue it is skipped, as the server may be silent or in the middle of an answer.
    if (fetched) {
        std::string line, ignored;
        if (sendLine(c, "QUIT", ignored)) readLine(c, line, "", ignored);
    }
    close(c.fd);
    return fetched;
}
