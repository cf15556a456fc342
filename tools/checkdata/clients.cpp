/*
 * Walks a table of service kinds and, for each one that the directory file uses, searches PATH for
 * its client program, so kinds without entries draw no warning. The newsreader check comes last
 * and stands apart: one installed reader satisfies it. Both work on the loaded files and sample
 * lines, so those must be filled before it runs.
 */
#include "clients.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "diagnostics.h"
#include "files.h"
#include "sample.h"

namespace checkdata {

namespace {

struct Client {
    std::string_view word;  // the service word
    const char* program;    // what its entries run
    const char* package;    // the Debian package that has it
};
constexpr Client kClients[] = {
    {"telnet", "telnet", "inetutils-telnet"},
    {"gopher", "gopher", "gopher"},
    {"ftp", "ftp", "ftp"},
    {"finger", "finger", "finger"},
    {"mail", "mail", "bsd-mailx"},
    {"lynx", "lynx", "lynx"},
};

// The readers ravlo opens a group with when the user's is missing.
constexpr const char* kReaders[] = {"tin", "nn", "lynx"};

bool onPath(std::string_view program) {
    const char* search = std::getenv("PATH");
    // An empty element means the current directory: with PATH ":/bin" the first pass tries "." and
    // the second "/bin".
    for (std::string_view rest = search != nullptr ? search : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) dir = ".";
        if (access((dir + "/" + std::string(program)).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

void checkClients() {
    if (!files[kSampleFile].present || files[kSampleFile].lfOnly) return;
    int count = static_cast<int>(sample().size());
    for (const Client& client : kClients) {
        for (int n = 1; n <= count; ++n) {
            std::string_view line = sampleLine(n);
            if (!isServiceLine(line) || !containsText(serviceField(line), client.word)) continue;
            if (!onPath(client.program))
                warning(kSampleFile, n,
                        format("no %s on this host: the %.*s entries fail (install %s)",
                               client.program, static_cast<int>(client.word.size()),
                               client.word.data(), client.package));
            // Leaves at the first line of this kind, program found or not, so a client gets one
            // PATH search and at most one warning.
            break;
        }
    }
    bool reader = false;
    for (const char* program : kReaders) reader = reader || onPath(program);
    const DataFile& named = files[kReaderFile];
    // The reader named on the first line of READER.$$$ counts too; in a site directory that file
    // may be missing.
    if (named.present && !named.lines.empty() && !named.lines[0].text.empty())
        reader = reader || onPath(named.lines[0].text);
    if (!reader)
        warning(kReaderFile, 0,
                "no newsreader on this host (tin, nn, lynx): choosing a newsgroup fails "
                "(install tin)");
}

}  // namespace checkdata
