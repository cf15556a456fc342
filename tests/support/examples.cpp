/*
 * Reads the example fixtures from the source tree at run time and copies them unchanged into the
 * current directory.
 */
#include "examples.h"

#include "testing.h"

namespace {

// The fixture folder the shell end-to-end tests read as well.
std::string example(const std::string& name) {
    return readFile(std::string(NAVMENU_SOURCE_DIR) + "/tests/support/example/" + name);
}

}  // namespace

// Columns count from 1, so at(3, "x") gives two blanks and then x; column 0 would wrap to a huge
// size_t.
std::string at(int column, std::string_view text) {
    return std::string(static_cast<size_t>(column - 1), ' ') + std::string(text);
}

std::string exampleSample() { return example("sample.txt"); }

std::string exampleGen1() { return example("GEN1"); }

void writeExampleFiles() {
    for (const char* name : {"sample.txt", "GEN1", "READER.$$$", "CURROOM.$$$"})
        writeFile(name, example(name));
}
