// A chosen newsgroup opened in a newsreader the host has. navmenu hands off
// "WORD GROUP" with WORD the reader word of READER.$$$ (setup offers rn and
// trn, which a current host seldom has); the host is asked once which
// readers it holds and which news server it knows, and the group opens in
// the first of: WORD as handed off, the site's reader word, tin, nn, lynx.
#pragma once

#include <string_view>

#include "sessions/session.h"

inline constexpr int kReaderWordMax = 10;  // characters of the word navmenu keeps

// A reader word that can be put into a shell command as it is: the menu's
// own rule (isReaderWord: letters, digits, - _ . + /, not starting with -),
// not empty, at most kReaderWordMax characters.
bool isShellWord(std::string_view word);

// True when `command` is "WORD GROUP": WORD equals `reader` (a reader
// word) and GROUP is a newsgroup name as the menu has it (isNewsgroupName). `group`
// then holds it.
bool isNewsRead(std::string_view command, std::string_view reader, std::string_view& group);

// The shell script that asks the host: one "reader NAME" line for each of
// `reader`, `siteReader` (empty: none), tin, nn and lynx installed there,
// then one "server HOST" line (NNTPSERVER, else the first line of
// /etc/news/server; empty when neither names one). Both words must pass
// isShellWord. False when the script does not fit `size`.
bool readerProbe(std::string_view reader, std::string_view siteReader, char* script, int size);

// What to run for `group`, from the host's answer to readerProbe.
struct ReaderPlan {
    enum Kind { AsHandedOff, Other, None } kind = None;
    char command[kCommandMax + 1] = {};  // for Other: the reader in the form that opens `group`
    char said[kReasonMax] = {};          // for Other and None: the one line for the user
};
ReaderPlan planReader(std::string_view reader, std::string_view siteReader, std::string_view group,
                      std::string_view answer);
