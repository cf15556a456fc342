// The news pane: the topic list, ten topics a page, in the upper frame. Its
// key loop is the menu's main loop.
#pragma once

#include <string_view>

// Shows the topic list and reads keys. Never returns: every way out hands a
// command off and ends the program.
[[noreturn]] void runNewsPane();

// The part of a topic line the pane shows: up to and including the end of its
// name (the first blank, "/" or "*"), tabs left out. Written into `out`
// (at least as long as the line); returns its length.
int visiblePart(std::string_view line, char* out);
