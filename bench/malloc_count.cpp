// Preloaded into a program (LD_PRELOAD) to count its heap allocations: every
// malloc, calloc, realloc and aligned allocation goes through here to the C
// library's own. On SIGURG it writes "allocations frees bytes\n" (decimal
// counts since exec) to file descriptor 3, which the benchmark passes in, so
// the benchmark can take a reading at any moment of a session; SIGURG because
// its default is to be ignored, so the menu leaves it to us. With
// MALLOC_COUNT_TRACE=FILE in the environment, every allocation after the
// first reading also appends its call stack to FILE, to show where it comes
// from.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<long> allocations{0};
std::atomic<long> frees{0};
std::atomic<long> allocatedBytes{0};
int traceFd = -1;               // MALLOC_COUNT_TRACE, opened at load
volatile bool tracing = false;  // set by the first reading
bool inTrace = false;           // backtrace may allocate itself

void note(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
    if (tracing && !inTrace) {
        inTrace = true;
        void* frames[24];
        int count = backtrace(frames, 24);
        backtrace_symbols_fd(frames, count, traceFd);
        ssize_t ignored = write(traceFd, "--\n", 3);
        (void)ignored;
        inTrace = false;
    }
}

char* putNumber(char* at, long n) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) *at++ = digits[--count];
    return at;
}

void report(int) {
    int saved = errno;
    char line[80];
    char* at = putNumber(line, allocations.load());
    *at++ = ' ';
    at = putNumber(at, frees.load());
    *at++ = ' ';
    at = putNumber(at, allocatedBytes.load());
    *at++ = '\n';
    ssize_t ignored = write(3, line, static_cast<size_t>(at - line));
    (void)ignored;
    if (traceFd >= 0) tracing = true;
    errno = saved;
}

__attribute__((constructor)) void installReporter() {
    if (const char* trace = getenv("MALLOC_COUNT_TRACE")) {
        traceFd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        void* warm[1];
        inTrace = true;
        backtrace(warm, 1);  // loads what backtrace needs now, not mid-session
        inTrace = false;
    }
    struct sigaction action = {};
    action.sa_handler = report;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGURG, &action, nullptr);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    note(size);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
    if (size > 0) note(size);
    return __libc_realloc(old, size);
}

void free(void* pointer) {
    if (pointer != nullptr) frees.fetch_add(1, std::memory_order_relaxed);
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    note(size);
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *out = pointer;
    return 0;
}

void* valloc(size_t size) {
    note(size);
    return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}

}  // extern "C"
