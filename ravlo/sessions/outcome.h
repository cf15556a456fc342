// How a command line that ran as a child ended, in the words the user sees.
#pragma once

#include <string_view>

#include "children.h"
#include "sessions/session.h"

// Status 0: Ran. Status 127: not found; 126: could not be run; another
// status or a signal: Failed, saying which. The command is quoted, cut to
// fit the line.
Outcome outcomeOf(const ChildEnd& end, std::string_view line);

// `line` quoted for a message: at most 28 characters, "..." where cut, a
// control character shown as "?".
void quoteCommand(std::string_view line, char (&out)[40]);
