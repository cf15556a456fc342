// Shared test support: a fresh temporary directory per test, file helpers,
// and running program code on the scripted console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// Each test runs in a fresh temporary directory, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;  // the temporary directory (the current one during the test)

private:
    std::string previous;
};

void writeFile(const std::string& name, std::string_view bytes);
// The file's bytes; an empty string and a test failure when it is missing.
std::string readFile(const std::string& name);
bool fileExists(const std::string& name);
// The names in the current directory, sorted, one per line.
std::string listDirectory();

// Lines joined with CR LF after each: crlf({"a", "b"}) is "a\r\nb\r\n".
std::string crlf(std::initializer_list<std::string_view> lines);
std::string crlf(const std::vector<std::string>& lines);

// A program built into the same directory as the running test.
std::string builtProgram(std::string_view name);

// Key codes for scripted input: extended keys as kExtended and a scan code.
extern const std::string kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd;
inline const std::string kTab = "\t";
// `keys` typed `times` times over.
std::string repeat(const std::string& keys, int times);
inline const std::string kEnter = "\r";

// Runs `body` on the scripted console with `keys`; returns the exit status it
// ended the program with (-1 when it returned). Standard output written while
// it ran goes to `output` when given. The screen model stays readable.
int runScripted(std::string_view keys, void (*body)(), std::string* output = nullptr);

// Row `row` (1-25) of the model as its 80 codes.
std::string rowText(int row);
// Columns `from` to `to` of row `row`.
std::string cellsText(int from, int to, int row);
