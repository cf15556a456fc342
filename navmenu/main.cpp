/*
 * Hands control to runMenu and does nothing else itself.
 */
#include "core.h"

int main() { runMenu(); }
