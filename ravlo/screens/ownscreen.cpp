#include "screens/ownscreen.h"

#include "console.h"
#include "heldsignals.h"

void beginOwnScreen() {
    startConsole();
    releaseSignals();
}

void endOwnScreen() {
    setTextColor(kLightGrey);
    setBackColor(kBlack);
    setWindow(1, 1, kScreenColumns, kScreenRows);
    clearWindow();
    stopConsole();
    holdSignals();
}
