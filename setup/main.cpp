#include "console.h"
#include "linefile.h"
#include "questionnaire.h"
#include "setupfiles.h"

int main() {
    removeStaleTemporaries({kYourInfoName, kReaderName});  // of a run killed while writing them
    startConsole();
    runQuestionnaire();
}
