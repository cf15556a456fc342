// readLineInto over arbitrary bytes and capacities, against a plain model of
// the line rules: a line ends at CR, an LF right after that CR belongs to the
// line end, Ctrl-Z ends the file, the last line needs no line end.
//
// Input: [capacity 0-255] [placement] [file bytes]. A placement with its top
// bit set puts the file bytes (placement & 127) bytes before the end of the
// first 64 KiB buffer, behind a filler, so line ends straddle a refill.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzing.h"
#include "linefile.h"

namespace {

constexpr char kFileName[] = "LINES";
LineFile file;  // large: its buffer stays off the stack

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterPrivateDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int capacity = data[0];
    const int placement = data[1];
    std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);

    static std::string bytes;  // kept: its storage is reused
    bytes.clear();
    if (placement & 0x80)
        bytes.assign(static_cast<size_t>(kLineFileBuffer - (placement & 0x7f)), 'x');
    bytes.append(input);
    fuzzing::writeBytes(kFileName, bytes);

    const int before = fuzzing::lowestFreeDescriptor();
    openRead(file, kFileName);
    // The line goes to the end of the array, so a byte past the capacity is
    // a write past the array, which AddressSanitizer reports.
    char buffer[256];
    char* out = buffer + sizeof buffer - capacity;
    for (std::string_view line : fuzzing::modelLines(bytes)) {
        int length = readLineInto(file, out, capacity);
        fuzzing::check(length >= 0 && length <= capacity, "line longer than its capacity");
        fuzzing::check(std::string_view(out, static_cast<size_t>(length)) ==
                           fuzzing::cut(line, static_cast<size_t>(capacity)),
                       "line differs from the model");
        fuzzing::check(!endReached(file), "end reported while a line was left");
    }
    for (int extra = 0; extra < 3; ++extra) {
        fuzzing::check(readLineInto(file, out, capacity) == 0, "text read past the end");
        fuzzing::check(endReached(file), "end not reported after the last line");
    }
    closeFile(file);
    fuzzing::check(fuzzing::lowestFreeDescriptor() == before, "file left open");
    return 0;
}
