// buildlistings: writes the hierarchy listings PART1, PART2, GEN1 and GEN2
// from a newsgroups list as news servers publish it ("name<tabs or blanks>
// description" a line, descriptions in UTF-8), read from a file or from a
// news server over NNTP.
//
// Every one of the 18 hierarchies gets its section "begin<name>" ... "end." in
// its listing, also when it has no groups. A section's lines are sorted so
// that the groups of one component stand together: the menu merges only
// neighbouring lines into one directory entry. Lines are "name description"
// with one blank between, in code page 437, cut to the 200 characters the
// menu reads, CR LF ended. Groups of other hierarchies, excluded groups,
// unusable names and repeated names are counted and reported.
//
// Exit status 0 on success; 2 on a usage error; 1, with nothing written, when
// the input, the exclude file or the server cannot be read, OUTDIR is
// missing, or the input holds not a single newsgroup (which would empty every
// listing). A failing write ends with the line files' run-time error.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "buildlistings/newsserver.h"
#include "cp437.h"
#include "directory/grammar.h"
#include "directory/topics.h"
#include "linefile.h"
#include "options.h"
#include "patterns.h"
#include "state.h"
#include "trimmed.h"

namespace {

// ---- UTF-8 to code page 437 ----

struct Fallback {
    char32_t code;
    std::string_view text;
};

// Plain ASCII for characters that code page 437 lacks (or holds only among
// its control codes, which must not reach a listing), and a blank for the
// no-break space, which code page 437 has as 0xFF.
constexpr Fallback kFallbacks[] = {
    {0x00A0, " "},    {0x00A6, "|"},   {0x00A7, "SS"}, {0x00A8, "\""},  {0x00A9, "(c)"},
    {0x00AD, ""},     {0x00AE, "(R)"}, {0x00AF, "-"},  {0x00B3, "3"},   {0x00B4, "'"},
    {0x00B6, "P"},    {0x00B8, ","},   {0x00B9, "1"},  {0x00BE, "3/4"}, {0x00D7, "x"},
    {0x00DE, "TH"},   {0x00FE, "th"},  {0x0132, "IJ"}, {0x0133, "ij"},  {0x0149, "'n"},
    {0x0152, "OE"},   {0x0153, "oe"},  {0x1E9E, "SS"}, {0x2010, "-"},   {0x2011, "-"},
    {0x2012, "-"},    {0x2013, "-"},   {0x2014, "-"},  {0x2015, "-"},   {0x2018, "'"},
    {0x2019, "'"},    {0x201A, ","},   {0x201B, "'"},  {0x201C, "\""},  {0x201D, "\""},
    {0x201E, "\""},   {0x201F, "\""},  {0x2022, "*"},  {0x2026, "..."}, {0x2032, "'"},
    {0x2033, "\""},   {0x2039, "<"},   {0x203A, ">"},  {0x2060, ""},    {0x20AC, "EUR"},
    {0x2122, "(TM)"}, {0x2190, "<-"},  {0x2191, "^"},  {0x2192, "->"},  {0x2193, "v"},
    {0x2194, "<->"},  {0x2212, "-"},   {0x3000, " "},  {0xFEFF, ""},
};

// Base letters of accented Latin letters, '?' where there is none:
// U+00C0-U+024F and U+1E00-U+1EFF.
constexpr std::string_view kLatinC0 =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y"  // U+00C0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlL"  // U+0100
    "lLlNnNnNn?NnOoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"  // U+0140
    "bB?????CcDD??????F?G???IKkl??NnOOo??Pp?????tTtTUu?VYyZz?????????"  // U+0180
    "?????????????AaIiOoUuUuUuUuUu?AaAa??GgGgKkOoOo??j???Gg??NnAa??Oo"  // U+01C0
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt??HhNd??ZzAaEeOoOoOoOoYylntj??ACcLTs"  // U+0200
    "z??BU?EeJjQqRrYy";                                                 // U+0240
constexpr std::string_view kLatin1E00 =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"   // U+1E00
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"   // U+1E40
    "WwWwWwWwWwXxXxYyZzZzZzhtwy?s????AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"   // U+1E80
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy??????";  // U+1EC0
static_assert(kLatinC0.size() == 0x250 - 0xC0 && kLatin1E00.size() == 0x100);

// Appends the code page 437 form of one character: its code where code page
// 437 has it among its glyphs, else a plain ASCII fallback, else '?'. Control
// characters, tabs among them, become blanks; marks that only combine with
// the letter before them and invisible characters are left out.
void appendCp437(std::string& out, char32_t c) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
        out += ' ';
        return;
    }
    if (c < 0x7F) {
        out += static_cast<char>(c);
        return;
    }
    for (const Fallback& f : kFallbacks) {
        if (f.code == c) {
            out += f.text;
            return;
        }
    }
    int code = unicodeToCp437(c);
    if (code >= 0x80) {
        out += static_cast<char>(code);
        return;
    }
    if (c >= 0xC0 && c < 0x250) {
        out += kLatinC0[c - 0xC0];
    } else if (c >= 0x1E00 && c < 0x1F00) {
        out += kLatin1E00[c - 0x1E00];
    } else if ((c >= 0x0300 && c < 0x0370) || (c >= 0x200B && c <= 0x200F)) {
        // combining marks; zero-width and direction marks
    } else if (c >= 0x2000 && c <= 0x200A) {
        out += ' ';
    } else if (c >= 0xFF01 && c <= 0xFF5E) {
        out += static_cast<char>(c - 0xFEE0);  // full-width ASCII
    } else {
        out += '?';
    }
}

// The text in code page 437. A byte that does not begin a valid UTF-8 sequence
// counts as one unknown character ('?').
std::string toCp437(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80                   ? 0
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3
                                                  : -1;
        static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
        char32_t c = extra >= 0 ? lead & kLeadBits[extra] : 0;
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are invalid too.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && extra > 0 &&
            (c < kSmallest[extra] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)) {
            valid = false;
        }
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        appendCp437(out, c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// ---- names ----

// Choosing a group hands off "trn " and its name in a 60-character command:
// a longer name would reach the host cut, naming no group.
constexpr size_t kLongestName = 60 - 4;

// A usable name: the hierarchy, a dot and further parts, each part a
// non-empty run of letters, digits, '+', '-' and '_'. Anything else (blanks,
// control or 8-bit characters, '/' or '*', which the menu reads as the end of
// a name, empty parts) could not be listed or chosen soundly.
bool usableName(std::string_view name) {
    if (name.find('.') == std::string_view::npos) return false;
    bool partEmpty = true;
    for (char c : name) {
        if (c == '.') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '-' || c == '_') {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

// Name order with '.' before every other character, so that a name comes
// right before its subgroups and every component forms one run ("comp.a",
// "comp.a.x", "comp.a-b"; a plain byte order would put comp.a-b between them).
bool nameBefore(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '.') return true;
        if (b[i] == '.') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// ---- input ----

struct Group {
    std::string name;
    std::string line;  // as written: name, blank, description; cut to fit
};

struct Counts {
    int others = 0;    // groups of hierarchies that have no listing
    int excluded = 0;  // matched an exclude pattern
    int unusable = 0;  // lines whose name is not a usable group name
    int tooLong = 0;   // names the newsreader command could not hold whole
    int repeated = 0;  // a name seen before (the first one is kept)
    std::set<std::string> otherHierarchies;
};

constexpr bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// The group line the menu reads: name, one blank, the description in code
// page 437, cut to the menu's line width, without trailing blanks.
std::string groupLine(std::string_view name, std::string_view description) {
    std::string line(name);
    std::string converted = toCp437(trimmedLine(description));
    if (!converted.empty()) line += ' ' + converted;
    if (line.size() > static_cast<size_t>(kWorkingLineWidth)) line.resize(kWorkingLineWidth);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

int hierarchyOf(std::string_view name) {
    std::string_view top = name.substr(0, name.find('.'));
    for (int h = 0; h < kHierarchyCount; ++h) {
        if (kHierarchies[h].name == top) return h;
    }
    return -1;
}

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "buildlistings: %s\n", message.c_str());
    std::exit(1);
}

constexpr const char* kTool = "buildlistings";

constexpr const char* kHelp =
    "usage: buildlistings [--exclude FILE] [--exclude-words FILE] INPUT OUTDIR\n"
    "       buildlistings [--exclude FILE] [--exclude-words FILE] --server HOST[:PORT] OUTDIR\n"
    "Writes the menu's hierarchy listings PART1, PART2, GEN1 and GEN2 into OUTDIR\n"
    "from a newsgroups list: the file INPUT, or the list a news server gives\n"
    "(LIST NEWSGROUPS; the login from ~/.netrc when the server asks for one).\n"
    "  --exclude FILE          leave out the groups a pattern of FILE matches\n"
    "  --exclude-words FILE    ... and those with a word in name or description that\n"
    "                          a pattern of FILE matches, case ignored\n"
    "  --server HOST[:PORT]    read the list from this news server (port 119)\n"
    "  --help, -h              show this text\n"
    "  --version               show the version\n";

void writeListing(std::string_view listing, const std::string& outdir,
                  const std::vector<Group> (&sections)[kHierarchyCount]) {
    static LineFile file;
    std::string path = outdir + "/" + std::string(listing);
    openWrite(file, path.c_str());
    int sectionCount = 0, groupCount = 0;
    long bytes = 0;
    auto put = [&](std::string_view line) {
        writeLine(file, line);
        bytes += static_cast<long>(line.size()) + 2;
    };
    for (int h = 0; h < kHierarchyCount; ++h) {
        if (kHierarchies[h].listing != listing) continue;
        put(std::string(kSectionStart) + std::string(kHierarchies[h].name));
        for (const Group& g : sections[h]) put(g.line);
        put(kSectionEnd);
        ++sectionCount;
        groupCount += static_cast<int>(sections[h].size());
    }
    closeFile(file);
    std::printf("%.*s: %d sections, %d groups, %ld bytes\n", static_cast<int>(listing.size()),
                listing.data(), sectionCount, groupCount, bytes);
}

// Reads the list into the sections; returns the number of usable names of
// every hierarchy, excluded ones too.
int readList(std::istream& in, const std::vector<std::string>& patterns, const WordList& words,
             std::vector<Group> (&sections)[kHierarchyCount], Counts& counts) {
    std::set<std::string> seen;
    int groups = 0;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trimmedLine(line).empty()) continue;
        size_t end = 0;
        while (end < line.size() && !isSpaceOrTab(line[end])) ++end;
        std::string_view name = line.substr(0, end);
        if (!usableName(name)) {
            ++counts.unusable;
            continue;
        }
        if (name.size() > kLongestName) {
            ++counts.tooLong;
            continue;
        }
        ++groups;
        if (!seen.emplace(name).second) {
            ++counts.repeated;
            continue;
        }
        int h = hierarchyOf(name);
        if (h < 0) {
            ++counts.others;
            counts.otherHierarchies.emplace(name.substr(0, name.find('.')));
            continue;
        }
        if (std::any_of(patterns.begin(), patterns.end(),
                        [&](const std::string& p) { return matchesPattern(p, name); }) ||
            !wordMatching(words, line).empty()) {
            ++counts.excluded;
            continue;
        }
        sections[h].push_back({std::string(name), groupLine(name, line.substr(end))});
    }
    return groups;
}

}  // namespace

int main(int argc, char** argv) {
    enum { kHelpOption = 'h', kExclude = 256, kExcludeWords, kServer, kVersion };
    static const option kOptions[] = {
        {"exclude", required_argument, nullptr, kExclude},
        {"exclude-words", required_argument, nullptr, kExcludeWords},
        {"server", required_argument, nullptr, kServer},
        {"help", no_argument, nullptr, kHelpOption},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    const char* excludePath = nullptr;
    const char* wordsPath = nullptr;
    const char* serverText = nullptr;
    for (int c; (c = nextOption(kTool, argc, argv, "h", kOptions)) != -1;) {
        if (c == kHelpOption) printHelp(kHelp);
        if (c == kVersion) printVersion(kTool);
        const char*& value = c == kExclude        ? excludePath
                             : c == kExcludeWords ? wordsPath
                                                  : serverText;
        if (value != nullptr)
            usageError(kTool, "option " + optionName(kOptions, c) + " given twice");
        value = optarg;
    }
    int operands = argc - optind;
    int wanted = serverText != nullptr ? 1 : 2;
    if (operands != wanted) {
        usageError(kTool, operands < wanted
                              ? "missing operand"
                              : std::string("unexpected operand ") + argv[optind + wanted]);
    }
    ServerAddress server;
    if (serverText != nullptr && !parseServer(serverText, server)) {
        usageError(kTool, std::string("not a server: ") + serverText +
                              "; give HOST, HOST:PORT or [IPV6-ADDRESS]:PORT");
    }
    const char* inputPath = serverText != nullptr ? nullptr : argv[optind];
    std::string outdir = argv[argc - 1];

    std::vector<std::string> patterns, words;
    for (auto [path, list] : {std::pair{excludePath, &patterns}, std::pair{wordsPath, &words}}) {
        if (path != nullptr && !readPatterns(path, *list)) {
            fail(std::string("cannot read ") + path + ": " + std::strerror(errno));
        }
    }
    WordList wordPatterns = wordList(words);
    struct stat info;
    if (stat(outdir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        fail("no such directory: " + outdir);
    }
    if (outdir.size() + 8 >= static_cast<size_t>(kFileNameMax)) fail("path too long: " + outdir);

    std::vector<Group> sections[kHierarchyCount];
    Counts counts;
    int groups;
    std::string source;  // what the list came from, for the messages
    if (inputPath == nullptr) {
        std::string list, note, error;
        if (!fetchNewsgroups(server, list, note, error)) fail(error);
        if (!note.empty()) std::printf("%s\n", note.c_str());
        std::istringstream in(list);
        groups = readList(in, patterns, wordPatterns, sections, counts);
        source = "the list of " + server.host;
    } else {
        std::ifstream in(inputPath, std::ios::binary);
        if (!in) fail(std::string("cannot read ") + inputPath + ": " + std::strerror(errno));
        groups = readList(in, patterns, wordPatterns, sections, counts);
        if (in.bad()) fail(std::string("cannot read ") + inputPath + ": " + std::strerror(errno));
        source = inputPath;
    }
    if (groups == 0) fail(source + " holds no newsgroups");

    for (std::vector<Group>& section : sections) {
        std::sort(section.begin(), section.end(),
                  [](const Group& a, const Group& b) { return nameBefore(a.name, b.name); });
    }
    for (std::string_view listing : kListingNames) writeListing(listing, outdir, sections);
    std::printf(
        "not listed: %d groups of %d other hierarchies, %d excluded, %d unusable names, "
        "%d too long to hand off, %d repeated names\n",
        counts.others, static_cast<int>(counts.otherHierarchies.size()), counts.excluded,
        counts.unusable, counts.tooLong, counts.repeated);
    for (int h = 0; h < kHierarchyCount; ++h) {
        // A section is one topic line a group and its end line.
        if (static_cast<int>(sections[h].size()) >= kTopicCapacity) {
            std::printf("warning: %.*s has %d groups; the menu lists its first %d\n",
                        static_cast<int>(kHierarchies[h].name.size()), kHierarchies[h].name.data(),
                        static_cast<int>(sections[h].size()), kTopicCapacity - 1);
        }
    }
    return 0;
}
