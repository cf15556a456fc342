// Line files: small text files in the current directory, read or written one
// line at a time. No operation reports a failure to its caller: a failed one
// ends the program with "Runtime error NNN at LOCATION." (see failFile).
#pragma once

#include <initializer_list>
#include <string_view>

#include "boundedtext.h"
#include "programend.h"

inline constexpr int kLineFileBuffer = 64 * 1024;
inline constexpr int kFileNameMax = 256;

struct LineFile {
    int fd = -1;
    bool writing = false;
    bool atEnd = false;                     // end of data or Ctrl-Z seen: no more lines
    bool pastEnd = false;                   // a read found no line left
    int start = 0;                          // next unread byte in buffer (reading)
    int fill = 0;                           // bytes held in buffer
    char name[kFileNameMax] = {};           // the name the program uses, for messages
    char path[kFileNameMax] = {};           // the name on disk (case may differ)
    char tempPath[kFileNameMax + 16] = {};  // being written, renamed on close
    char buffer[kLineFileBuffer];
};

// The name on disk for reading fixed name `name`: itself when it exists,
// else the entry of the current directory that equals it ignoring case (of
// several, the first in byte order, so that the choice never depends on the
// directory's order), else `name`; a name with a "/" is taken as it is.
void resolveName(const char* name, char (&path)[kFileNameMax]);

// Opens `name` for reading from its first line. The name is looked up exactly,
// then case-insensitively in the current directory (of several such names,
// the first in byte order). Missing: error 2. Anything but a regular file (a
// directory, FIFO, device or socket) is refused unread: error 5.
void openRead(LineFile& file, const char* name);

// What a temporary's name adds to the name of the file it will replace; the
// X's become six letters or digits.
inline constexpr char kTemporarySuffix[] = ".XXXXXX";

// Opens `name`, exactly so named, for writing. The lines go to a temporary
// file in the same directory, which replaces `name` only when closeFile
// succeeds; a failure at any step leaves the old file as it was and no
// temporary behind. The new file has the old one's permission bits (never
// its setuid, setgid or sticky bit), or those the umask allows when there is
// none or the name is a link.
void openWrite(LineFile& file, const char* name);

// Removes the temporaries of `names` that a run killed while writing left
// behind: regular files of this user's, named as openWrite names them, that
// no writer holds locked (openWrite locks its temporary until it is in place
// or dropped), so that another run writing in the same directory loses
// nothing. A program calls it at its start with the names it writes.
void removeStaleTemporaries(std::initializer_list<const char*> names);

// Reads the next line into out[0..capacity): its first `capacity` characters,
// the rest of the line skipped; returns the length. A line ends at CR, and an
// LF right after that CR belongs to the line end; any other LF is an ordinary
// character. Ctrl-Z ends the file. The last line needs no line end. At end of
// file: length 0 and no failure, on every later call too (see endReached).
int readLineInto(LineFile& file, char* out, int capacity);

template <int N>
void readLine(LineFile& file, BoundedText<N>& out) {
    out.length = readLineInto(file, out.chars, N);
}

// Passes over the lines ahead, whole lines held in the buffer only, that do
// not contain `text` anywhere, so that the next readLine gives the first line
// that may contain it. A loader that looks for the first line containing a
// text uses it before each readLine: no line that could match is passed
// over, and lines are read by the same rules, so the result is the same as
// reading them one by one; the bytes are searched in bulk instead.
void skipLinesWithout(LineFile& file, std::string_view text);

// True once a read has found no line left: the empty text it gave is not a
// line of the file. Loaders use it to end every "read until" loop soundly.
inline bool endReached(const LineFile& file) { return file.pastEnd; }

// Writes the text's characters and CR LF.
void writeLine(LineFile& file, std::string_view text);

// Reading: closes. Writing: writes what is buffered, then puts the file in
// place of the old one.
void closeFile(LineFile& file);

// The run-time error number for a host errno: not found 2, not a directory 3,
// too many open files 4, permission / is a directory / read-only 5, disk full
// or file too large 101, device not ready 152.
int runtimeErrorNumber(int host_errno);

// A file still being written is dropped (its temporary removed), never put
// in place: the program is ending. Async-signal-safe (close and unlink only):
// an end at once from a signal handler calls it.
void dropFileBeingWritten();
