#include "linefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

LineFile* fileBeingWritten = nullptr;  // dropped if the program ends before close

void copyName(char (&to)[kFileNameMax], const char* from) {
    std::snprintf(to, sizeof to, "%s", from);
}

// The call again for as long as a signal interrupts it.
template <typename Call>
auto retrying(Call call) {
    for (;;) {
        auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// Calls visit(name) for each entry of the current directory. One directory
// stream serves every call (rewound, which also brings it up to date), so
// that only the first call allocates; it is opened again when the current
// directory has changed.
template <typename Visit>
void forEachEntry(Visit visit) {
    static DIR* current = nullptr;
    struct stat here, held;
    if (stat(".", &here) != 0) return;
    if (current != nullptr && (fstat(dirfd(current), &held) != 0 || held.st_dev != here.st_dev ||
                               held.st_ino != here.st_ino)) {
        closedir(current);
        current = nullptr;
    }
    if (current == nullptr) current = opendir(".");
    if (current == nullptr) return;
    rewinddir(current);
    while (const dirent* entry = readdir(current)) visit(entry->d_name);
}

}  // namespace

void resolveName(const char* name, char (&path)[kFileNameMax]) {
    copyName(path, name);
    struct stat info;
    if (lstat(name, &info) == 0 || std::strchr(name, '/') != nullptr) return;
    bool found = false;
    forEachEntry([&](const char* entry) {
        if (strcasecmp(entry, name) != 0 || (found && std::strcmp(entry, path) >= 0)) return;
        copyName(path, entry);
        found = true;
    });
}

namespace {

// `entry` is `name`, a dot and the six letters or digits that mkstemp puts
// in place of kTemporarySuffix's X's.
bool isTemporaryOf(const char* entry, const char* name) {
    size_t length = std::strlen(name);
    if (std::strncmp(entry, name, length) != 0 || entry[length] != '.') return false;
    const char* letters = entry + length + 1;
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(letters[i]))) return false;
    return letters[6] == '\0';
}

// Removed before its descriptor (and with it the lock) is let go, so that
// nobody finds it unlocked and takes it for a stale one.
void dropTemporary(LineFile& file) {
    if (file.tempPath[0] != '\0') unlink(file.tempPath);
    file.tempPath[0] = '\0';
    if (file.fd >= 0) close(file.fd);
    file.fd = -1;
    if (fileBeingWritten == &file) fileBeingWritten = nullptr;
}

[[noreturn]] void endWithRuntimeError(LineFile& file, int host_errno, const char* operation) {
    if (file.writing) {
        dropTemporary(file);
    } else if (file.fd >= 0) {
        close(file.fd);
        file.fd = -1;
    }
    failFile(runtimeErrorNumber(host_errno), operation, file.name);
}

// Reads more bytes into the buffer; false at end of data. A Ctrl-Z ends the
// data: the buffer is cut before it and the file is closed at once, so nothing
// from it on is read and no line has to look for it again.
bool refill(LineFile& file) {
    file.start = 0;
    file.fill = 0;
    while (file.fd >= 0) {
        ssize_t got = retrying([&] { return read(file.fd, file.buffer, sizeof file.buffer); });
        if (got > 0) {
            const void* eof = std::memchr(file.buffer, kCtrlZ, static_cast<size_t>(got));
            if (eof != nullptr) {
                got = static_cast<const char*>(eof) - file.buffer;
                close(file.fd);
                file.fd = -1;
            }
            file.fill = static_cast<int>(got);
            if (got > 0) return true;
            continue;
        }
        if (got == 0) return false;
        endWithRuntimeError(file, errno, "readLine");
    }
    return false;
}

// The first occurrence of `text` in bytes[0..count), or nullptr. The text's
// first and last bytes are compared at 16 or 32 places at once and the bytes
// between them only where both agree, so the search runs at memchr speed
// wherever that pair of bytes is rare. It runs over a whole buffer of lines at
// once, where 16 or 32 places a step pay; one short line at a time is
// directory/search.h's table search, which this would not beat.
#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t findBytesAvx2(const char* bytes, size_t count,
                                                     std::string_view text) {
    size_t m = text.size(), i = 0;
    const __m256i first = _mm256_set1_epi8(text[0]);
    const __m256i last = _mm256_set1_epi8(text[m - 1]);
    for (; i + m - 1 + 32 <= count; i += 32) {
        __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + m - 1));
        auto both = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
        for (; both != 0; both &= both - 1) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(both));
            if (std::memcmp(bytes + at + 1, text.data() + 1, m - 2) == 0) return at;
        }
    }
    return i;
}

size_t findBytesSse2(const char* bytes, size_t count, std::string_view text) {
    size_t m = text.size(), i = 0;
    const __m128i first = _mm_set1_epi8(text[0]);
    const __m128i last = _mm_set1_epi8(text[m - 1]);
    for (; i + m - 1 + 16 <= count; i += 16) {
        __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + m - 1));
        auto both = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        for (; both != 0; both &= both - 1) {
            size_t at = i + static_cast<size_t>(__builtin_ctz(both));
            if (std::memcmp(bytes + at + 1, text.data() + 1, m - 2) == 0) return at;
        }
    }
    return i;
}

bool haveAvx2() {
    static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return have;
}
#endif

const char* findBytes(const char* bytes, size_t count, std::string_view text) {
    size_t m = text.size();
    if (m == 0 || m > count) return nullptr;
    if (m == 1) return static_cast<const char*>(std::memchr(bytes, text[0], count));
    size_t i = 0;
#if defined(__x86_64__)
    // Both give the place of the first occurrence, or a place before which none starts.
    i = haveAvx2() ? findBytesAvx2(bytes, count, text) : findBytesSse2(bytes, count, text);
    if (i + m <= count && std::memcmp(bytes + i, text.data(), m) == 0) return bytes + i;
#endif
    return static_cast<const char*>(memmem(bytes + i, count - i, text.data(), m));
}

void flush(LineFile& file) {
    int done = 0;
    while (done < file.fill) {
        ssize_t put = retrying([&] {
            return write(file.fd, file.buffer + done, static_cast<size_t>(file.fill - done));
        });
        if (put <= 0) endWithRuntimeError(file, put < 0 ? errno : ENOSPC, "writeLine");
        done += static_cast<int>(put);
    }
    file.fill = 0;
}

// A temporary of a name of its own (mkstemp), locked for as long as it is
// being written, so that another run's removeStaleTemporaries leaves it. One
// that such a run took away between its making and its lock is made anew.
int makeLockedTemporary(LineFile& file) {
    for (int tries = 0; tries < 100; ++tries) {
        int fd = retrying([&] {
            std::snprintf(file.tempPath, sizeof file.tempPath, "%s%s", file.path, kTemporarySuffix);
            return mkstemp(file.tempPath);
        });
        if (fd < 0) return fd;
        struct stat made, named;
        if (retrying([&] { return flock(fd, LOCK_EX); }) == 0 && fstat(fd, &made) == 0 &&
            lstat(file.tempPath, &named) == 0 && made.st_ino == named.st_ino &&
            made.st_dev == named.st_dev)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

void put(LineFile& file, const char* bytes, size_t count) {
    while (count > 0) {
        size_t room = sizeof file.buffer - static_cast<size_t>(file.fill);
        size_t take = count < room ? count : room;
        std::memcpy(file.buffer + file.fill, bytes, take);
        file.fill += static_cast<int>(take);
        bytes += take;
        count -= take;
        if (file.fill == static_cast<int>(sizeof file.buffer)) flush(file);
    }
}

}  // namespace

void dropFileBeingWritten() {
    if (fileBeingWritten != nullptr) dropTemporary(*fileBeingWritten);
}

void removeStaleTemporaries(std::initializer_list<const char*> names) {
    forEachEntry([&](const char* entry) {
        bool ours = false;
        for (const char* name : names) ours = ours || isTemporaryOf(entry, name);
        struct stat info, opened;
        if (!ours || lstat(entry, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            return;
        // Its writer holds a lock on it for as long as it writes (another
        // run of the program in the same directory): only an unlocked one
        // is left over, and then only the file that was looked at goes.
        int fd = open(entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 &&
            opened.st_ino == info.st_ino && opened.st_dev == info.st_dev)
            unlink(entry);
        close(fd);
    });
}

int runtimeErrorNumber(int host_errno) {
    switch (host_errno) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return 101;
        case EIO:
        case ENXIO:
        case ENODEV:
            return 152;
        default:
            return 5;  // EACCES, EPERM, EISDIR, EROFS and the rest: access denied
    }
}

void openRead(LineFile& file, const char* name) {
    file.writing = false;
    file.atEnd = file.pastEnd = false;
    file.start = file.fill = 0;
    file.tempPath[0] = '\0';
    copyName(file.name, name);
    resolveName(name, file.path);
    // A FIFO, a device or a socket is refused before it could block the open
    // (a FIFO without a writer), never end (/dev/zero) or refuse it oddly (a
    // socket); the open itself does not wait, in case one has taken the
    // file's place meanwhile, and the check is made again on what it opened.
    struct stat info;
    if (stat(file.path, &info) == 0 && !S_ISREG(info.st_mode))
        endWithRuntimeError(file, EACCES, "openRead");
    file.fd =
        retrying([&] { return open(file.path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (file.fd < 0) endWithRuntimeError(file, errno, "openRead");
    if (retrying([&] { return fstat(file.fd, &info); }) != 0 || !S_ISREG(info.st_mode))
        endWithRuntimeError(file, EACCES, "openRead");
    fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
}

void openWrite(LineFile& file, const char* name) {
    // Past a file-size limit a write must fail with EFBIG, not kill us; a
    // program that catches its signals passes over that one itself.
    struct sigaction limit = {};
    sigaction(SIGXFSZ, nullptr, &limit);
    if (limit.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
    file.writing = true;
    file.atEnd = file.pastEnd = false;
    file.start = file.fill = 0;
    copyName(file.name, name);
    // Always the exact name: whoever reads it next may not ignore case.
    copyName(file.path, name);

    // The old file's permissions, never its setuid, setgid or sticky bit:
    // the name may be a link to any file at all.
    // A link is replaced by the new file, which takes nothing of the file
    // it pointed to (a world-writable one's mode least of all).
    struct stat info;
    mode_t mode;
    if (lstat(file.path, &info) == 0 && !S_ISLNK(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) endWithRuntimeError(file, EISDIR, "openWrite");
        mode = info.st_mode & 0777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    file.fd = makeLockedTemporary(file);
    if (file.fd < 0) {
        file.tempPath[0] = '\0';
        endWithRuntimeError(file, errno, "openWrite");
    }
    fileBeingWritten = &file;
    retrying([&] { return fchmod(file.fd, mode); });
}

int readLineInto(LineFile& file, char* out, int capacity) {
    if (file.atEnd) {
        file.pastEnd = true;
        return 0;
    }
    int length = 0;
    bool any = false;  // a line exists once it has a character or a line end
    for (;;) {
        if (file.start == file.fill && !refill(file)) {
            file.atEnd = true;
            if (!any) file.pastEnd = true;
            return length;
        }
        const char* from = file.buffer + file.start;
        size_t available = static_cast<size_t>(file.fill - file.start);
        const char* cr = static_cast<const char*>(std::memchr(from, kCR, available));
        size_t span = cr != nullptr ? static_cast<size_t>(cr - from) : available;

        size_t room = static_cast<size_t>(capacity - length);
        size_t take = span < room ? span : room;
        std::memcpy(out + length, from, take);
        length += static_cast<int>(take);
        any = any || span > 0;
        file.start += static_cast<int>(span);

        if (cr != nullptr) {
            ++file.start;
            if (file.start == file.fill && !refill(file)) {
                file.atEnd = true;
            } else if (file.buffer[file.start] == kLF) {
                ++file.start;
            }
            return length;
        }
    }
}

void skipLinesWithout(LineFile& file, std::string_view text) {
    if (file.atEnd || text.empty() || file.fill - file.start < 2) return;
    const char* from = file.buffer + file.start;
    size_t available = static_cast<size_t>(file.fill - file.start);
    const char* at = findBytes(from, available, text);
    // Lines that end before the first occurrence cannot contain the text. Without
    // one, every whole line can go, but not a CR in the last byte: its LF, if
    // any, is still to come.
    const char* until = at != nullptr ? at : file.buffer + file.fill - 1;
    const char* cr =
        static_cast<const char*>(memrchr(from, kCR, static_cast<size_t>(until - from)));
    if (cr == nullptr) return;
    int next = static_cast<int>(cr - file.buffer) + 1;
    if (next < file.fill && file.buffer[next] == kLF) ++next;
    file.start = next;
}

void writeLine(LineFile& file, std::string_view text) {
    put(file, text.data(), text.size());
    static constexpr char kLineEnd[] = {kCR, kLF};
    put(file, kLineEnd, sizeof kLineEnd);
}

void closeFile(LineFile& file) {
    if (file.fd < 0) return;
    if (!file.writing) {
        close(file.fd);
        file.fd = -1;
        return;
    }
    flush(file);
    if (retrying([&] { return fsync(file.fd); }) != 0 && errno != EINVAL && errno != EROFS)
        endWithRuntimeError(file, errno, "closeFile");
    // Put in place while still locked: unlocked, another run could take it
    // for a stale one. Interrupted, close has released the descriptor all
    // the same: a second close could only fail (or close a file opened
    // meanwhile).
    if (retrying([&] { return rename(file.tempPath, file.path); }) != 0)
        endWithRuntimeError(file, errno, "closeFile");
    file.tempPath[0] = '\0';
    int closed = close(file.fd);
    file.fd = -1;
    if (closed != 0 && errno != EINTR) endWithRuntimeError(file, errno, "closeFile");
    fileBeingWritten = nullptr;
}
