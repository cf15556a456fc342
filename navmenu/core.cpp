#include "core.h"

#include "console.h"
#include "linefile.h"

MenuState menu;

void runMenu() {
    startConsole();
    setWindow(1, 1, 80, 25);
    clearWindow();
    endProgram(0);
}
