#include "console.h"
#include "linefile.h"
#include "questionnaire.h"
#include "setupfiles.h"

int main() {
    removeStaleTemporaries(
        {kYourInfoFileName, kReaderFileName});       // of a run killed while writing them
    chooseConsoleFace(ConsoleFace::kScreenOrLines);  // its screen scrolls: lines suit it too
    startConsole();
    runQuestionnaire();
}
