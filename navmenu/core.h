// The menu's start-up: the top floor, which calls every part and which none
// calls back.
#pragma once

#include "state.h"

// Sets the console up, reads READER.$$$, CURROOM.$$$ and the room, draws both
// panes and runs the news pane. Never returns: every way out ends the program.
[[noreturn]] void runMenu();
