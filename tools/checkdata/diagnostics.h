// checkdata: findings and how they are written: one line each, in the form
// compilers use, sorted by file and line; ten of a kind per file, then a count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "trimmed.h"

namespace checkdata {

enum class Severity { Error, Warning };

struct Diagnostic {
    int file;
    int line;  // an editor line; 0 for the file as a whole
    Severity severity;
    std::string text;
};

extern std::vector<Diagnostic> diagnostics;

// What the summary line counts.
struct Counts {
    int rooms = 0, departments = 0, entries = 0, topics = 0, sections = 0, groups = 0;
};
extern Counts counts;

// Findings of which a file may hold thousands: reported ten times, then counted.
enum Kind { kLfAlone, kCrAlone, kLongLine, kTab, kMention, kLongCommand, kKindCount };

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// "1 topic", "2 topics"; a noun in -y takes -ies.
std::string plural(int count, std::string_view noun);

// The editor line of line `n` (1-based) of `file`.
int editorLine(int file, int n);

void reportEditor(int file, int editorLine, Severity severity, std::string text);
// Line `n` as the menu counts lines.
void report(int file, int n, Severity severity, std::string text);
void error(int file, int n, std::string text);
void warning(int file, int n, std::string text);
// `what` names the kind in the closing count ("lines that end with LF alone").
void reportHeld(int file, int editorLine, Kind kind, Severity severity, const char* what,
                std::string text);

// Writes every finding to standard error; returns the number of errors.
int printDiagnostics();

// ---- Texts in messages (columns count from 1, as the menu counts them) ----

// A text as a quoted excerpt: control and non-ASCII bytes escaped, cut.
std::string quote(std::string_view text, size_t limit = 50);
std::string quote(const std::string& text, size_t limit = 50);

char at(std::string_view line, int column);
bool isBlank(std::string_view text);
// The first column at or after `from` that is not a blank; 0 when none.
int firstText(std::string_view line, int from = 1);
// The text from column `column` to the line's end.
std::string_view from(std::string_view line, int column);
// `text` as it stands from its first non-blank column: `column 26: "..."`.
std::string excerpt(std::string_view line, int fromColumn = 1);

}  // namespace checkdata
