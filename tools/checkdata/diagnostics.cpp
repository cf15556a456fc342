/*
 * Collects findings in one list, then sorts and prints them at the end, so checks may run in
 * whatever order suits them. Menu line numbers are turned into editor lines on the way in, and
 * kinds that can flood a file go through a tally that stores the first ten and counts the rest.
 * printDiagnostics turns those tallies into closing findings before it sorts, so it must run once,
 * after the last check. The remaining functions cut and quote line text by 1-based column for the
 * messages.
 */
#include "diagnostics.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>

#include "boundedtext.h"
#include "files.h"

namespace checkdata {

std::vector<Diagnostic> diagnostics;
Counts counts;

namespace {

constexpr int kShownPerKind = 10;
struct Held {
    int count = 0;
    int firstLine = 0;  // of the first one not shown
    Severity severity = Severity::Warning;
    const char* what = "";
};
// One tally per file and kind, so a flood of long lines in one file leaves the other files their
// full share.
Held held[kFileCount][kKindCount];

}  // namespace

std::string format(const char* pattern, ...) {
    // Longer results are cut at 1023 bytes, as vsnprintf keeps one for the closing zero.
    char buffer[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string plural(int count, std::string_view noun) {
    std::string word(noun);
    if (count != 1) {
        if (!word.empty() && word.back() == 'y') word.replace(word.size() - 1, 1, "ie");
        word += 's';
    }
    return format("%d %s", count, word.c_str());
}

void reportEditor(int file, int editorLine, Severity severity, std::string text) {
    diagnostics.push_back({file, editorLine, severity, std::move(text)});
}

int editorLine(int file, int n) {
    const std::vector<Line>& lines = files[file].lines;
    if (n >= 1 && n <= static_cast<int>(lines.size())) return lines[n - 1].editorLine;
    return n;
}

void report(int file, int n, Severity severity, std::string text) {
    reportEditor(file, editorLine(file, n), severity, std::move(text));
}
void error(int file, int n, std::string text) { report(file, n, Severity::Error, text); }
void warning(int file, int n, std::string text) { report(file, n, Severity::Warning, text); }

void reportHeld(int file, int editorLine, Kind kind, Severity severity, const char* what,
                std::string text) {
    Held& h = held[file][kind];
    if (++h.count <= kShownPerKind) {
        reportEditor(file, editorLine, severity, std::move(text));
        return;
    }
    // Taken at the eleventh finding, so the closing count points at the first line left out; with
    // 25 findings it says 15 more.
    if (h.count == kShownPerKind + 1) {
        h.firstLine = editorLine;
        h.severity = severity;
        h.what = what;
    }
}

namespace {

void reportHeldCounts() {
    for (int f = 0; f < kFileCount; ++f)
        for (const Held& h : held[f])
            if (h.count > kShownPerKind)
                reportEditor(f, h.firstLine, h.severity,
                             format("%d more %s from here on (not listed)", h.count - kShownPerKind,
                                    h.what));
}

}  // namespace

std::string quote(std::string_view text, size_t limit) {
    std::string out = "\"";
    size_t shown = std::min(text.size(), limit);
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, so that bytes from 0x80 up compare above 0x7F and print as two hex digits, not
        // as a sign-extended value.
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7F)
                    out += format("\\x%02X", c);
                else
                    out += static_cast<char>(c);
        }
    }
    // The limit counts bytes of the text before escaping, and the dots stand outside the quotes so
    // that they can't be read as part of the text.
    out += text.size() > limit ? "\"..." : "\"";
    return out;
}

std::string quote(const std::string& text, size_t limit) {
    return quote(std::string_view(text), limit);
}

int printDiagnostics() {
    reportHeldCounts();
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return a.file != b.file ? a.file < b.file : a.line < b.line;
                     });
    int errors = 0;
    for (const Diagnostic& d : diagnostics) {
        const char* severity = d.severity == Severity::Error ? "error" : "warning";
        if (d.severity == Severity::Error) ++errors;
        if (d.line > 0)
            std::fprintf(stderr, "%s:%d: %s: %s\n", files[d.file].shown.c_str(), d.line, severity,
                         d.text.c_str());
        else
            std::fprintf(stderr, "%s: %s: %s\n", files[d.file].shown.c_str(), severity,
                         d.text.c_str());
    }
    return errors;
}

char at(std::string_view line, int column) {
    return column >= 1 && column <= static_cast<int>(line.size()) ? line[column - 1] : '\0';
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

int firstText(std::string_view line, int from) {
    for (int c = std::max(from, 1); c <= static_cast<int>(line.size()); ++c)
        if (line[c - 1] != ' ') return c;
    return 0;
}

std::string_view from(std::string_view line, int column) {
    return copyText(line, column, INT_MAX / 2);
}

std::string excerpt(std::string_view line, int fromColumn) {
    int c = firstText(line, fromColumn);
    if (c == 0) return "(blank)";
    return format("column %d: ", c) + quote(from(line, c));
}

}  // namespace checkdata
