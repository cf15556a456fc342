/*
 * Checks the two files that setup writes against the way the menu and the launcher read them back,
 * and says what a wrong value leads to. The two functions do not depend on each other, but both
 * need `files` to be filled beforehand, and both skip a file that is absent or marked lfOnly.
 */
#include "setupfiles.h"

#include "diagnostics.h"
#include "directory/grammar.h"
#include "files.h"

namespace checkdata {

namespace {

// setup's typed answers keep 80 characters, and the menu keeps 10 of the
// newsreader word.
constexpr int kAnswerWidth = 80;
// Longer words are cut, not refused: "/usr/local/bin/trn" is kept as "/usr/local".
constexpr int kReaderWidth = 10;

// In the order of the file's lines, so line n is described by entry n - 1.
constexpr const char* kInfoLines[] = {"the user id", "the e-mail address", "the telephone number",
                                      "the line settings", "the install path"};
constexpr int kInfoLineCount = sizeof kInfoLines / sizeof kInfoLines[0];

}  // namespace

// Reports at most one problem of the word, the gravest first: empty, not a program name, too long,
// then merely unusual.
void checkReader() {
    const DataFile& data = files[kReaderFile];
    if (!data.present || data.lfOnly) return;  // reported already
    // A file without lines is treated like one with an empty first line.
    std::string word = data.lines.empty() ? "" : data.lines[0].text;
    if (word.empty()) {
        error(kReaderFile, 1,
              "no newsreader: choosing a newsgroup hands off its name with a blank in front "
              "and no program (run setup)");
        return;
    }
    // Only the part the menu keeps is tested, so a bad character from the eleventh on shows up as
    // excess length instead.
    if (!isReaderWord(word.substr(0, kReaderWidth))) {
        error(kReaderFile, 1,
              format("newsreader %s is no plain program name (letters, digits, - _ . + /): "
                     "choosing a newsgroup starts nothing (run setup)",
                     quote(word).c_str()));
    } else if (data.lines[0].length > kReaderWidth) {
        std::string kept = word.substr(0, kReaderWidth);
        error(kReaderFile, 1,
              format("newsreader %s longer than 10 characters: the menu keeps %s and hands off "
                     "%s",
                     quote(word).c_str(), quote(kept).c_str(),
                     quote(kept + " news.answers").c_str()));
    } else if (word != "rn" && word != "trn") {
        warning(kReaderFile, 1,
                format("newsreader %s is neither rn nor trn, the two setup offers: choosing a "
                       "newsgroup hands off %s",
                       quote(word).c_str(), quote(word + " news.answers").c_str()));
    }
    // Stands outside the chain, so extra lines are reported whatever the word is, unless it was
    // empty.
    if (data.lines.size() > 1) {
        warning(kReaderFile, 2,
                format("%s after the first: the menu reads only the first line",
                       plural(static_cast<int>(data.lines.size()) - 1, "line").c_str()));
    }
}

// Lines are known by position alone, so a wrong count is reported first; those present are still
// checked.
void checkUserInfo() {
    const DataFile& data = files[kInfoFile];
    if (!data.present || data.lfOnly) return;
    int count = static_cast<int>(data.lines.size());
    if (count != kInfoLineCount) {
        error(kInfoFile, count < kInfoLineCount ? 0 : kInfoLineCount + 1,
              format("%s, not the five setup writes (user id, e-mail address, telephone "
                     "number, line settings, install path): the launcher reads them by "
                     "their place (run setup)",
                     plural(count, "line").c_str()));
    }
    // Stops at the fifth line, which keeps the index inside kInfoLines.
    for (int n = 1; n <= count && n <= kInfoLineCount; ++n) {
        const Line& line = data.lines[static_cast<size_t>(n - 1)];
        if (line.length > kAnswerWidth) {
            warning(kInfoFile, n,
                    format("%s of %d characters: setup keeps at most 80", kInfoLines[n - 1],
                           line.length));
        }
    }
    // With three lines or fewer there is no fourth to compare. The match is exact, so "8n1" is
    // reported.
    if (count >= 4 && data.lines[3].text != "8N1" && data.lines[3].text != "7E1") {
        error(kInfoFile, 4,
              format("line settings %s are neither 8N1 nor 7E1, the two setup offers (run "
                     "setup)",
                     quote(data.lines[3].text).c_str()));
    }
}

}  // namespace checkdata
