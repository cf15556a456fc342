// The example data set of the directory format: two rooms, a use list with
// all three topic forms, and the comp section of GEN1; the files of
// tests/support/example/, which the shell end-to-end tests copy too.
#pragma once

#include <string>
#include <string_view>

// `text` starting at `column` (blanks before it).
std::string at(int column, std::string_view text);

// sample.txt of the two example rooms (Town Square, Harbour).
std::string exampleSample();
// GEN1 holding the comp example section.
std::string exampleGen1();

// Writes sample.txt, GEN1, READER.$$$ (trn) and CURROOM.$$$ (" Town Square").
void writeExampleFiles();
