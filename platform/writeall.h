// Every byte of a buffer written to a descriptor that blocks.
#pragma once

#include <cstddef>

// Writes `count` bytes to `fd`, again after an interrupted write and on
// after a short one; false at the first write that fails or writes nothing
// (the reader has gone), the rest then unwritten.
bool writeAll(int fd, const void* bytes, size_t count);
