/*
 * Advances through the buffer by what each write() took; a zero count succeeds without a call.
 */
#include "writeall.h"

#include <unistd.h>

#include <cerrno>

bool writeAll(int fd, const void* bytes, size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = write(fd, next, count);
        if (written < 0 && errno == EINTR) continue;
        // Zero must end the loop too, since count would never shrink; EAGAIN also counts as
        // failure.
        if (written <= 0) return false;
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}
