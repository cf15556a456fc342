#include "state.h"

#include <new>

// Constant-initialised: the record's pages are untouched until a load fills
// them, so start-up does not pay for the 32,000 topic lines.
constinit MenuState menu;

void resetMenuState() { new (&menu) MenuState{}; }  // in place: the record is large
