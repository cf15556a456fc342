// The key decoder over arbitrary terminal input. The codes must be well
// formed whatever the bytes (an extended code always followed by a nonzero
// scan code), arriving in bursts must not change them, a full output drops
// whole keys, and only a Ctrl-C byte ever gives Ctrl-C.
//
// Input: [flags] [capacity] [bytes]. Flag bit 0: UTF-8; bits 1-4: burst
// length - 1.
#include "keys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console.h"
#include "fuzzing.h"

namespace {

using fuzzing::check;

void checkWait(const KeyDecoder& decoder) {
    int wait = keyWaitTimeout(decoder);
    check(wait == -1 || wait == kEscapeWaitMs || wait == kSequenceWaitMs, "odd wait");
}

// The codes of one decoder call, checked for their form.
void checkCall(const unsigned char* codes, int count) {
    check(count >= 0 && count <= kMaxKeyCodes, "too many codes from one call");
    if (count == 0) return;
    if (codes[0] == kExtended) {
        check(count == 2, "extended code without its scan code");
        check(codes[1] != 0 && codes[1] != kKeyBreak, "scan code that reads as a key");
    } else if (count == 2) {
        check(codes[0] == kKeyEscape, "two keys from one byte, the first not ESC");
        check(codes[1] != kExtended, "NUL as the second of two keys");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool utf8 = data[0] & 1;
    const int burst = ((data[0] >> 1) & 15) + 1;
    const int capacity = data[1];
    const unsigned char* bytes = data + 2;
    const int count = static_cast<int>(size - 2);

    // One byte at a time: every call's codes, and how many each call gave.
    // Kept between inputs so their storage is reused.
    static std::vector<unsigned char> all, sizes, bursts, fitted, out, limited;
    all.clear();
    sizes.clear();
    KeyDecoder decoder;
    startKeyDecoder(decoder, utf8);
    unsigned char codes[kMaxKeyCodes];
    int breaks = 0;
    auto record = [&](int got) {
        checkCall(codes, got);
        if (got == 0) return;
        all.insert(all.end(), codes, codes + got);
        sizes.push_back(static_cast<unsigned char>(got));
    };
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == kKeyBreak) ++breaks;
        record(decodeKeyByte(decoder, bytes[i], codes));
        checkWait(decoder);
    }
    record(decodeKeyPause(decoder, codes));
    check(keyWaitTimeout(decoder) == -1, "something still pending after a pause");

    int breakCodes = 0;
    for (size_t k = 0; k < all.size(); ++k) {
        if (all[k] == kExtended) {
            ++k;  // its scan code
        } else if (all[k] == kKeyBreak) {
            ++breakCodes;
        }
    }
    check(breakCodes <= breaks, "Ctrl-C without a Ctrl-C byte");

    // The same bytes in bursts give the same codes.
    startKeyDecoder(decoder, utf8);
    bursts.clear();
    out.resize(static_cast<size_t>(burst) * kMaxKeyCodes + kMaxKeyCodes);
    for (int at = 0;; at += burst) {
        int length = count - at < burst ? count - at : burst;
        bool last = at + length >= count;
        int written = decodeKeys(decoder, bytes + at, length, !last, out.data(),
                                 static_cast<int>(out.size()));
        bursts.insert(bursts.end(), out.begin(), out.begin() + written);
        if (last) break;
    }
    check(bursts == all, "bursts decode differently");

    // A full output drops whole keys: each call's codes go in when they fit.
    fitted.clear();
    size_t from = 0;
    for (unsigned char n : sizes) {
        if (fitted.size() + n <= static_cast<size_t>(capacity))
            fitted.insert(fitted.end(), all.begin() + static_cast<long>(from),
                          all.begin() + static_cast<long>(from + n));
        from += n;
    }
    startKeyDecoder(decoder, utf8);
    // Exactly the capacity on the heap: a code past it is a write AddressSanitizer sees.
    std::unique_ptr<unsigned char[]> limit(new unsigned char[static_cast<size_t>(capacity)]);
    int written = decodeKeys(decoder, bytes, count, false, limit.get(), capacity);
    check(written >= 0 && written <= capacity, "more codes than the capacity");
    check(std::equal(fitted.begin(), fitted.end(), limit.get(), limit.get() + written),
          "a key that did not fit was not dropped whole");
    return 0;
}
