// The output being composed, and the capabilities expanded into it.
#include <cstdint>
#include <cstring>

#include "state.h"

namespace presenter {

namespace {

// Expansions already made: an update may be composed in several orders, and
// tiparm is far dearer than a copy. Emptied when the terminal is set up.
struct Expansion {
    const char* capability = nullptr;
    int first = 0, second = 0;
    int length = 0;
    char bytes[20];
};
constexpr int kExpansionSlots = 1024;
Expansion expansions[kExpansionSlots];

}  // namespace

Presenter p;
char composed[kOutCapacity];

void put(const char* bytes, int count) {
    if (count <= 0) return;
    if (p.now.outLength + count > kOutCapacity) return;  // far beyond any screen's worth
    std::memcpy(composed + p.now.outLength, bytes, static_cast<size_t>(count));
    p.now.outLength += count;
}

void putChar(char c) { put(&c, 1); }

// Expansions already made: an update may be composed in several orders, and

int expanded(const char* capability, int first, int second, char* out) {
    if (capability == nullptr) return -1;
    auto key = reinterpret_cast<std::uintptr_t>(capability);
    Expansion& slot = expansions[(key ^ (key >> 9) ^ static_cast<std::uintptr_t>(first) * 97u ^
                                  static_cast<std::uintptr_t>(second) * 7919u) %
                                 kExpansionSlots];
    if (slot.capability == capability && slot.first == first && slot.second == second) {
        std::memcpy(out, slot.bytes, static_cast<size_t>(slot.length));
        return slot.length;
    }
    int length = expandCapability(capability, first, second, out, kSequenceMax);
    if (length >= 0 && length <= static_cast<int>(sizeof slot.bytes)) {
        slot.capability = capability;
        slot.first = first;
        slot.second = second;
        slot.length = length;
        std::memcpy(slot.bytes, out, static_cast<size_t>(length));
    }
    return length;
}

// Appends the capability; false when the terminal lacks it.
bool send(const char* capability, int first, int second) {
    char bytes[kSequenceMax];
    int length = expanded(capability, first, second, bytes);
    if (length < 0) return false;
    put(bytes, length);
    return true;
}

int costOf(const char* capability, int first, int second) {
    char bytes[kSequenceMax];
    return expanded(capability, first, second, bytes);
}

bool expandsTo(const char* capability, int first, const char* expected) {
    char bytes[kSequenceMax];
    int length = expanded(capability, first, 0, bytes);
    return length == static_cast<int>(std::strlen(expected)) &&
           std::memcmp(bytes, expected, static_cast<size_t>(length)) == 0;
}

void forgetExpansions() {
    for (Expansion& slot : expansions) slot = Expansion{};
}

}  // namespace presenter
