#include "linefile.h"

int main() { endProgram(0); }
