// Every file operation of the line files goes on after a signal interrupts
// it. This program puts its own open, read, write, fsync, close and rename in
// front of the C library's, so that the next call of one of them can be made
// to fail with EINTR, as a signal arriving during it would make it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "linefile.h"
#include "testing.h"

namespace {

const char* interruptNext = nullptr;  // the call whose next use fails with EINTR
int interrupted = 0;

bool interrupting(const char* call) {
    if (interruptNext == nullptr || std::strcmp(interruptNext, call) != 0) return false;
    interruptNext = nullptr;
    ++interrupted;
    errno = EINTR;
    return true;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (interrupting("open")) return -1;
    static auto call = real<int (*)(const char*, int, ...)>("open");
    return call(path, flags, mode);
}

ssize_t read(int fd, void* bytes, size_t count) {
    if (interrupting("read")) return -1;
    static auto call = real<ssize_t (*)(int, void*, size_t)>("read");
    return call(fd, bytes, count);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    if (interrupting("write")) return -1;
    static auto call = real<ssize_t (*)(int, const void*, size_t)>("write");
    return call(fd, bytes, count);
}

int fsync(int fd) {
    if (interrupting("fsync")) return -1;
    static auto call = real<int (*)(int)>("fsync");
    return call(fd);
}

// As Linux does: the descriptor is released, and EINTR reported all the same.
int close(int fd) {
    static auto call = real<int (*)(int)>("close");
    int result = call(fd);
    if (result == 0 && interrupting("close")) return -1;
    return result;
}

int rename(const char* from, const char* to) {
    if (interrupting("rename")) return -1;
    static auto call = real<int (*)(const char*, const char*)>("rename");
    return call(from, to);
}

}  // extern "C"

namespace {

using EintrTest = TempDirTest;

void writeAndReadBack() {
    static LineFile file;
    openWrite(file, "TEMPFILE.$$$");
    writeLine(file, "logout");
    closeFile(file);
    openRead(file, "TEMPFILE.$$$");
    BoundedText<60> line;
    readLine(file, line);
    closeFile(file);
    if (line != "logout") std::printf("read back: %.*s\n", line.length, line.chars);
}

const char* armed = nullptr;  // the call to interrupt in the next run

TEST_F(EintrTest, InterruptedFileOperationsGoOn) {
    for (const char* call : {"open", "read", "write", "fsync", "close", "rename"}) {
        armed = call;
        interrupted = 0;
        std::string output;
        int status = runScripted(
            "",
            [] {
                interruptNext = armed;  // only now: the test's own files are not meant
                writeAndReadBack();
                interruptNext = nullptr;
            },
            &output);
        EXPECT_EQ(interrupted, 1) << call << " was never interrupted";
        EXPECT_EQ(status, -1) << call;
        EXPECT_EQ(output, "") << call;
        EXPECT_EQ(readFile("TEMPFILE.$$$"), "logout\r\n") << call;
        EXPECT_EQ(listDirectory(), "TEMPFILE.$$$\n") << call;
    }
}

}  // namespace
