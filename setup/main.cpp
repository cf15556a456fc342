#include "console.h"
#include "questionnaire.h"

int main() {
    startConsole();
    runQuestionnaire();
}
