/*
 * Turns a "WORD GROUP" hand-off into a command for a newsreader that the host has. isNewsRead
 * recognises the hand-off and cuts out the group, readerProbe writes a shell script for the host,
 * and planReader chooses from that script's output, passed in as the answer. Nothing here runs a
 * command or keeps state between calls. The "reader NAME" and "server HOST" lines tie readerProbe
 * to planReader, so a change to their form must be made on both sides.
 */
#include "newsreader.h"

#include <cstdio>

#include "directory/grammar.h"

namespace {

constexpr int kScreenLine = 79;  // characters of a line that does not wrap

// The readers tried after the user's and the site's, in this order; each
// opens one group in the form `open` gives.
constexpr std::string_view kKnownReaders[] = {"tin", "nn", "lynx"};

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

// HOST or HOST:PORT, as a URL may carry it.
bool isServerName(std::string_view server) {
    // The name comes from the host's answer and ends up in a command line, so spaces, quotes and
    // other shell characters are refused; only the colon is added for a port. An empty name fails
    // too, which sends open to the lynx form without a server.
    if (server.empty() || server.size() > 100 || server[0] == '-') return false;
    for (char c : server)
        if (!isNameCharacter(c) && c != ':') return false;
    return true;
}

// The answer's lines, each "KEY VALUE".
bool answered(std::string_view answer, std::string_view key, std::string_view value) {
    while (!answer.empty()) {
        size_t end = answer.find('\n');
        std::string_view line = answer.substr(0, end);
        answer = end == std::string_view::npos ? std::string_view{} : answer.substr(end + 1);
        // The length test makes key, space and value cover the whole line: "reader nn" is 6 + 1 +
        // 2 characters, so a line "reader nnx" does not pass for nn.
        if (line.size() == key.size() + 1 + value.size() && line.starts_with(key) &&
            line[key.size()] == ' ' && line.ends_with(value))
            return true;
    }
    return false;
}

// The script prints the server line last, hence the search from the end, and the key must start a
// line. In "reader tin\nserver news\n" it is found at 11, after the line end at 10, and "news" is
// returned. An empty result means no server is known.
std::string_view serverOf(std::string_view answer) {
    constexpr std::string_view kKey = "server ";
    size_t at = answer.rfind(kKey);
    if (at == std::string_view::npos || (at > 0 && answer[at - 1] != '\n')) return {};
    std::string_view server = answer.substr(at + kKey.size());
    return server.substr(0, server.find('\n'));
}

bool installed(std::string_view answer, std::string_view reader) {
    return answered(answer, "reader", reader);
}

// `reader` in the form that opens `group` alone.
void open(std::string_view reader, std::string_view group, std::string_view server,
          char (&command)[kCommandMax + 1]) {
    int g = static_cast<int>(group.size());
    int r = static_cast<int>(reader.size());
    if (reader == "tin") {
        // -r: from the news server; without one known, tin reads the local spool.
        std::snprintf(command, sizeof command, "tin %s%.*s", server.empty() ? "" : "-r ", g,
                      group.data());
    } else if (reader == "lynx" && isServerName(server)) {
        std::snprintf(command, sizeof command, "lynx news://%.*s/%.*s",
                      static_cast<int>(server.size()), server.data(), g, group.data());
    } else if (reader == "lynx") {
        std::snprintf(command, sizeof command, "lynx news:%.*s", g, group.data());
    } else {
        // For nn and for a site's reader that is neither tin nor lynx: the plain word and group,
        // without the server.
        std::snprintf(command, sizeof command, "%.*s %.*s", r, reader.data(), g, group.data());
    }
}

}  // namespace

bool isShellWord(std::string_view word) {
    return !word.empty() && word.size() <= kReaderWordMax && isReaderWord(word);
}

bool isNewsRead(std::string_view command, std::string_view reader, std::string_view& group) {
    // The least length is the word, a space and one character, so "rn" needs 4. Testing it first
    // also keeps the index of the space within the command.
    if (!isShellWord(reader) || command.size() < reader.size() + 2 ||
        !command.starts_with(reader) || command[reader.size()] != ' ')
        return false;
    std::string_view rest = command.substr(reader.size() + 1);
    if (rest.size() > kCommandMax || !isNewsgroupName(rest)) return false;
    // A view into the command's own text, not a copy: it is valid only as long as that text is. On
    // a false return the group is left untouched.
    group = rest;
    return true;
}

bool readerProbe(std::string_view reader, std::string_view siteReader, char* script, int size) {
    if (!isShellWord(reader) || (!siteReader.empty() && !isShellWord(siteReader))) return false;
    // The words stand unquoted in the for list, which is why isShellWord has to pass them first;
    // an empty siteReader leaves just an extra space. The list repeats kKnownReaders: a reader
    // added only there would never be reported as installed. The server line is printed even when
    // no server is found.
    int written = std::snprintf(
        script, static_cast<size_t>(size),
        "for r in %.*s %.*s tin nn lynx; do command -v \"$r\" >/dev/null 2>&1 && "
        "echo \"reader $r\"; done; s=${NNTPSERVER:-}; "
        "[ -n \"$s\" ] || s=$(sed -n 1p /etc/news/server 2>/dev/null); echo \"server $s\"",
        static_cast<int>(reader.size()), reader.data(), static_cast<int>(siteReader.size()),
        siteReader.data());
    return written > 0 && written < size;
}

ReaderPlan planReader(std::string_view reader, std::string_view siteReader, std::string_view group,
                      std::string_view answer) {
    ReaderPlan plan;
    // The word handed off wins whenever the host has it; command and said then stay empty.
    if (installed(answer, reader)) {
        plan.kind = ReaderPlan::AsHandedOff;
        return plan;
    }
    std::string_view server = serverOf(answer);
    std::string_view candidates[1 + std::size(kKnownReaders)] = {siteReader};
    for (size_t i = 0; i < std::size(kKnownReaders); ++i) candidates[i + 1] = kKnownReaders[i];
    for (std::string_view candidate : candidates) {
        if (candidate.empty() || candidate == reader || !installed(answer, candidate)) continue;
        plan.kind = ReaderPlan::Other;
        open(candidate, group, server, plan.command);
        // One line of 80 columns: a long command is cut.
        int shown = std::snprintf(plan.said, sizeof plan.said, "ravlo: no %.*s here; reading with ",
                                  static_cast<int>(reader.size()), reader.data());
        // The space left for the command, less one for the full stop. With "rn" the opening words
        // take 32 characters, leaving 46; a command of 60 is shown as 43 characters and "...",
        // which with the stop makes 79. Only this message is shortened, not plan.command.
        int room = kScreenLine - shown - 1;
        int length = static_cast<int>(std::string_view(plan.command).size());
        std::snprintf(plan.said + shown, sizeof plan.said - static_cast<size_t>(shown), "%.*s%s.",
                      length > room ? room - 3 : length, plan.command, length > room ? "..." : "");
        return plan;
    }
    // No candidate was installed: kind keeps its initial None, and only the message is filled in.
    std::snprintf(plan.said, sizeof plan.said,
                  "ravlo: no newsreader here; apt install tin (or nn, lynx).");
    return plan;
}
