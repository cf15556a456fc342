// The newsgroups list read from a news server over NNTP, for buildlistings
// --server.
#pragma once

#include <string>
#include <string_view>

struct ServerAddress {
    std::string host;
    std::string port = "119";
};

// HOST, HOST:PORT, [ADDRESS] or [ADDRESS]:PORT, the port 1 to 65535; false
// for anything else.
bool parseServer(std::string_view text, ServerAddress& server);

// The server's newsgroups list as a newsgroups file holds it, one group a
// line: "name<TAB>description" from LIST NEWSGROUPS or, from a server that
// gives no descriptions, the bare names of LIST ACTIVE (then `note` says so).
// A server that asks for a login (480) gets AUTHINFO USER and PASS from the
// user's ~/.netrc. On any failure (no connection, a refusal, an answer that is
// not NNTP, the connection closed or silent before the list ends) returns
// false and `error` says why in one line, naming the server; the password
// appears in no message.
bool fetchNewsgroups(const ServerAddress& server, std::string& list, std::string& note,
                     std::string& error);
