/*
 * Gives a test its own current directory, reads and writes files byte for byte, and runs program
 * code against scripted keys. The file helpers take relative names, so they act on the directory
 * SetUp has entered. A program end is turned into an exception that runScripted catches, and
 * rowText and cellsText then read the screen the run left.
 */
#include "testing.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console.h"
#include "linefile.h"

namespace {

struct ProgramEnded {
    int status;
};

// Unwinds out of the body to runScripted, so the test process lives on after the program under
// test ends.
[[noreturn]] void throwEnd(int status) { throw ProgramEnded{status}; }

}  // namespace

// The braces build two-character strings, which keeps the leading NUL; a plain C string would stop
// at it.
const std::string kUp{'\0', char(kScanUp)}, kDown{'\0', char(kScanDown)},
    kLeft{'\0', char(kScanLeft)}, kRight{'\0', char(kScanRight)}, kPageUp{'\0', char(kScanPageUp)},
    kPageDown{'\0', char(kScanPageDown)}, kHome{'\0', char(kScanHome)}, kEnd{'\0', char(kScanEnd)};

std::string repeat(const std::string& keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += keys;
    return out;
}

void TempDirTest::SetUp() {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "navmenu-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    dir = buffer.data();
    std::filesystem::current_path(dir);
}

void TempDirTest::TearDown() {
    // Leaves the directory before deleting it, so later tests start from a current directory that
    // still exists.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    // A test may have taken away its own rights to the directory; without them remove_all could
    // not list or empty it. Errors are ignored here and below.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir, ignored);
}

void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing file " << name;
        return {};
    }
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

std::string listDirectory() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& name : names) out += name + "\n";
    return out;
}

std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

std::string builtProgram(std::string_view name) {
    // The link names the running test binary by its full path, so the result holds even after
    // SetUp changed the current directory.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

int runScripted(std::string_view keys, void (*body)(), std::string* output) {
    static std::string held;  // the console reads the keys while body runs
    held.assign(keys);
    startScriptedConsole(reinterpret_cast<const unsigned char*>(held.data()),
                         static_cast<int>(held.size()));
    setProgramEndHook(throwEnd);
    if (output != nullptr) ::testing::internal::CaptureStdout();
    // Stays -1 when the body returns by itself; only a caught ProgramEnded replaces it.
    int status = -1;
    try {
        body();
    } catch (const ProgramEnded& end) {
        status = end.status;
    }
    // Both ways out of the body come through here, so the capture, the hook and the console are
    // undone before the next run.
    if (output != nullptr) *output = ::testing::internal::GetCapturedStdout();
    setProgramEndHook(nullptr);
    stopConsole();
    return status;
}

std::string rowText(int row) { return cellsText(1, kScreenColumns, row); }

std::string cellsText(int from, int to, int row) {
    std::string out;
    // Both ends are included and columns count from 1: 3 to 5 gives three characters, and from
    // greater than to gives an empty string.
    for (int column = from; column <= to; ++column)
        out += static_cast<char>(cellAt(column, row).code);
    return out;
}
