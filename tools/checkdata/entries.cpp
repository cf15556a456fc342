/*
 * Judges the lines of a department one at a time and reports where the menu would read them
 * otherwise than they look. The caller keeps a Block for the department and an EntryState for the
 * open entry: a service line opens an entry, continuation lines fill in its offer, and endEntry
 * looks at the result. Since a new service line overwrites the entry, endEntry has to be called
 * before it. Separate checks deal with "offers:" lines, whose place decides whether entries are
 * cut off.
 */
#include "entries.h"

#include "diagnostics.h"
#include "directory/grammar.h"
#include "state.h"

namespace checkdata {

namespace {

// The service word that lies within columns 25 to 30 and the column it
// begins in; empty when the line is no service line.
struct ServiceWord {
    std::string_view word;
    int column = 0;
};
ServiceWord serviceWord(std::string_view l) {
    std::string_view field = serviceField(l);
    ServiceWord best;
    for (std::string_view word : kServiceWords) {
        // Positions in the field count from 1 and the field begins in column 25, so 1 becomes 25
        // and 3 becomes 27. The leftmost word wins; of two at the same column the earlier in the
        // list stays.
        int p = findText(field, word);
        if (p > 0 && (best.column == 0 || 24 + p < best.column)) best = {word, 24 + p};
    }
    return best;
}

// The service word the text begins with, if any.
std::string_view leadingServiceWord(std::string_view text) {
    for (std::string_view word : kServiceWords)
        if (text.substr(0, word.size()) == word) return word;
    return {};
}

}  // namespace

// Counts from line n itself up to the next department, end of room or "offers:" line, or the end
// of the file.
int servicesFollowing(int n) {
    int count = 0;
    for (int k = n; k <= static_cast<int>(sample().size()); ++k) {
        std::string_view l = sampleLine(k);
        if (isDepartmentLine(l) || isEndOfRoom(l) || isOffersLine(l)) break;
        if (isServiceLine(l)) ++count;
    }
    return count;
}

void checkServiceLine(int n, std::string_view l, Block& block, EntryState& entry) {
    ServiceWord word = serviceWord(l);
    std::string label(serviceLabel(l));
    // The first case that fits reports and the rest are skipped, so a line gets at most one
    // finding here. In this one, "mail" in column 27 spans 27 to 30, which still makes the line an
    // entry.
    if (at(l, 25) == ' ') {
        error(kSampleFile, n,
              format("service word \"%.*s\" in columns %d to %d but column 25 is blank (%s): "
                     "the menu makes this line a new entry labelled %s; a continuation line "
                     "must keep service words out of columns 25 to 30",
                     static_cast<int>(word.word.size()), word.word.data(), word.column,
                     word.column + static_cast<int>(word.word.size()) - 1, excerpt(l, 25).c_str(),
                     quote(label).c_str()));
    } else if (int c = firstText(l); c < 25 && !leadingServiceWord(from(l, c)).empty()) {
        std::string_view lead = leadingServiceWord(from(l, c));
        error(kSampleFile, n,
              format("service word \"%.*s\" in column %d, not 25 (%s): the menu's label begins "
                     "in column 25, %s, listed in light red and handed off as the command",
                     static_cast<int>(lead.size()), lead.data(), c, excerpt(l).c_str(),
                     quote(label).c_str()));
    } else if (leadingServiceWord(label).empty()) {
        error(kSampleFile, n,
              format("label %s does not begin with a service word in column 25 (\"%.*s\" is in "
                     "columns %d to %d): the menu lists it in light red and hands it off as "
                     "the command",
                     quote(label).c_str(), static_cast<int>(word.word.size()), word.word.data(),
                     word.column, word.column + static_cast<int>(word.word.size()) - 1));
    } else if (!isBlank(from(l, 85))) {
        // The label is columns 25 to 84, 60 characters, so the quote limit is raised to show all
        // that is handed off.
        error(kSampleFile, n,
              format("label runs past column 84: the menu hands off %s and drops %s",
                     quote(label, 60).c_str(), quote(from(l, 85)).c_str()));
    } else if (trimmedBack(label).size() > 42) {
        warning(kSampleFile, n,
                format("label of %zu characters (%s): past 42 it runs over the pane's divider "
                       "and the key legend",
                       trimmedBack(label).size(), quote(label).c_str()));
    }
    // Counted even after an error, since the menu takes the line as an entry all the same.
    ++block.services;
    if (block.services == 1) block.firstService = n;
    if (block.services == kEntryCapacity + 1) block.twentyFirst = n;
    entry = {n, label, {}, 0};
}

void endEntry(const EntryState& entry) {
    if (entry.line == 0) return;
    if (isFtpCommand(entry.label) && isBlank(entry.offer))
        warning(kSampleFile, entry.line,
                "ftp entry without an offer: choosing it writes an empty second line to the "
                "command file");
}

void checkContinuationLine(int n, std::string_view l, Block& block, EntryState& entry) {
    std::string offer(continuationOffer(l));
    std::string_view head = columns(l, 1, 25);
    int c = firstText(l);
    std::string_view word = c > 0 ? leadingServiceWord(from(l, c)) : std::string_view{};
    // The word must end at a blank or at the line's end, where at() gives a zero byte, so
    // "mailing" isn't taken for "mail".
    if (!word.empty() && c < 25 &&
        (at(l, c + static_cast<int>(word.size())) == ' ' ||
         at(l, c + static_cast<int>(word.size())) == '\0')) {
        // Silences the warning below for lines that follow before the first entry, since the wrong
        // column already explains them.
        block.misindented = true;
        error(kSampleFile, n,
              entry.line == 0
                  ? format("service word \"%.*s\" in column %d, not 25 (%s): the menu does not "
                           "take the line as an entry, and ignores it",
                           static_cast<int>(word.size()), word.data(), c, excerpt(l).c_str())
                  : format("service word \"%.*s\" in column %d, not 25 (%s): the menu takes the "
                           "line as the offer of the entry of line %d, from column 26: %s",
                           static_cast<int>(word.size()), word.data(), c, excerpt(l).c_str(),
                           editorLine(kSampleFile, entry.line), quote(offer).c_str()));
        // With an entry open the line goes on to be recorded, as the menu takes it for that
        // entry's offer.
        if (entry.line == 0) return;
    } else if (entry.line == 0) {
        if (!isBlank(l) && !block.misindented)
            warning(kSampleFile, n,
                    format("continuation line before the department's first service line (%s): "
                           "the menu ignores it",
                           excerpt(l).c_str()));
        return;
    } else if (!isBlank(head)) {
        error(kSampleFile, n,
              format("continuation line has text before column 26 (%s): the menu takes only "
                     "columns 26 to 85 as the offer, %s",
                     excerpt(l).c_str(), quote(offer).c_str()));
    } else if (isBlank(offer) && !isBlank(entry.offer)) {
        error(
            kSampleFile, n,
            format("blank continuation line: the menu empties the offer of the entry of line "
                   "%d, and the text of line %d is lost",
                   editorLine(kSampleFile, entry.line), editorLine(kSampleFile, entry.offerLine)));
    } else if (!isBlank(offer) && !isBlank(entry.offer)) {
        warning(
            kSampleFile, n,
            format("second continuation line for the entry of line %d: the menu shows "
                   "only the last, and the text of line %d is lost",
                   editorLine(kSampleFile, entry.line), editorLine(kSampleFile, entry.offerLine)));
    }
    // Checked apart from the cases above, so a line may draw two findings. An ftp entry's offer
    // goes into its command file, which makes a cut there an error and not just a warning.
    if (!isBlank(from(l, 86))) {
        bool ftp = isFtpCommand(entry.label);
        report(kSampleFile, n, ftp ? Severity::Error : Severity::Warning,
               format("offer runs past column 85: the menu drops %s%s", quote(from(l, 86)).c_str(),
                      ftp ? ", and it is the second line of this ftp entry's command file" : ""));
    }
    // The last line wins, blank or not: after an offer on one line and a blank on the next,
    // endEntry sees a blank offer.
    entry.offer = offer;
    entry.offerLine = n;
}

// Tells an "offers:" inside running text from the department's own. Text before it, a start in
// column 25 or later, or another "offers:" line before the department or room ends each speak for
// running text.
bool looksLikeEntryText(int n, std::string_view l) {
    int p = findText(l, kOffersWord);
    if (firstText(l) != p || p >= 25) return true;
    for (int k = n + 1; k <= static_cast<int>(sample().size()); ++k) {
        std::string_view next = sampleLine(k);
        if (isDepartmentLine(next) || isEndOfRoom(next)) break;
        if (isOffersLine(next)) return true;
    }
    return false;
}

void checkOffersColumn(int n, std::string_view l, Block* block, bool inEntries) {
    int p = findText(l, kOffersWord);
    // The word is seven characters long, so from column 6 it ends in 12 and passes; from column 7
    // it ends in 13, where the offer's text begins.
    if (p + 6 <= 12) return;
    std::string offer(departmentOffer(l));
    if (inEntries && block != nullptr) {
        int following = servicesFollowing(n + 1);
        error(kSampleFile, n,
              format("\"offers:\" in column %d inside the entries of department %s (%s): the "
                     "menu ends the entries here%s, and the department's offer becomes %s "
                     "(columns 13 to 71)",
                     p, quote(trimmedBack(block->name)).c_str(), excerpt(l).c_str(),
                     following > 0 ? format(" (the %s after it %s never listed)",
                                            plural(following, "service line").c_str(),
                                            following == 1 ? "is" : "are")
                                         .c_str()
                                   : "",
                     quote(offer).c_str()));
        block->misplacedOffers = true;
    } else {
        error(kSampleFile, n,
              format("\"offers:\" in columns %d to %d runs past column 12: the offer is "
                     "columns 13 to 71, so the menu shows %s; put \"offers:\" within columns 1 "
                     "to 12",
                     p, p + 6, quote(offer).c_str()));
    }
}

}  // namespace checkdata
