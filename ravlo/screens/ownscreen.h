// ravlo's own screens (the rooms menu, the file box) on the console.
#pragma once

// Takes the terminal and gives the console the ending signals.
void beginOwnScreen();
// Clears the screen, gives the terminal back and holds the signals again.
void endOwnScreen();
