// Terminal mode: the user at the host's side of the line. What the host sends
// goes to the user's terminal as it comes and every key to the line, all
// 8 bits; the stream from the host is watched for the few moments this
// program acts on by itself: the first login prompt (the user id is sent
// once), the questions of an ftp login (answered as the launcher answers
// them), a ZMODEM send (received into the file box), and the shell prompt,
// which brings the menu back.
#pragma once

#include <string_view>

#include "line/serialline.h"
#include "places.h"
#include "sessions/ftplogin.h"
#include "sessions/session.h"

// The key that brings the menu up at any moment: Ctrl-].
inline constexpr unsigned char kMenuKey = 0x1d;

struct HostWatch {
    char userId[kAnswerMax] = {};  // sent once, at the first login prompt
    bool loginSent = false;
    bool ftpOn = false;  // an ftp command was sent: answer its questions
    FtpAnswers answers;
    FtpWatch ftp;
    char tail[160] = {};  // the line the host is writing, as received
    int tailLength = 0;
    int zmodemMatched = 0;        // bytes of a ZMODEM start seen so far
    char fileBox[kPathMax] = {};  // where ZMODEM receives files
    // The status line: the terminal's bottom row kept for the menu key, the
    // line's rate and the time connected, the rows above scrolling.
    bool statusLine = false;
    int rate = 0;
    long connectedAtMs = 0;  // CLOCK_MONOTONIC
    long shownSecond = -1;   // the elapsed second on the row now
    int shownRows = 0;       // the terminal's height it was drawn for
    // The modem's escape typed by the user ("+++" between a second's silence
    // each side): with `resume`, its OK is answered with ATO, the call goes on.
    bool resume = false;
    long lastKeyMs = -1000000;
    int plusses = 0;
    long escapeAtMs = -1;  // the third "+" of an escape, while its OK may come
};

enum class TerminalEnd {
    Prompt,     // the shell prompt came (back) and the host went quiet
    MenuKey,    // the user asked for the menu
    LineLost,   // the carrier or the device went
    Signalled,  // SIGINT
};

// A shell prompt: the current line ends in "$ ", "# " or "% ".
bool looksLikePrompt(std::string_view line);
// A login prompt: the current line ends in "login:" and maybe a blank, in
// any case.
bool looksLikeLogin(std::string_view line);

// Forgets the line the host was writing: a command was just sent, and only a
// prompt that comes after it counts.
inline void forgetTail(HostWatch& watch) { watch.tailLength = 0; }

// The status line's text for `elapsedSeconds` on a terminal `columns`
// wide: " Ctrl-] menu | 2400 baud | 00:01:05", cut to fit.
void statusText(int rate, long elapsedSeconds, int columns, char (&out)[128]);

// The user's keys as the escape watch sees them, at `nowMs`.
void watchEscapeKeys(HostWatch& watch, const unsigned char* keys, int count, long nowMs);
// True when `text` from the host is the modem's OK to an escape the user
// typed just before (and the watch disarmed): ATO is owed.
bool escapeAnswered(HostWatch& watch, std::string_view text, long nowMs);

// Runs terminal mode until one of the ends above; with `statusLine` the
// bottom row is the status line meanwhile and the whole screen again after.
TerminalEnd runTerminal(SerialLine& line, HostWatch& watch);

// The host's bytes as the watch sees them, one by one: true when the user id
// is to be sent now (the first login prompt) and, in `zmodem`, when a ZMODEM
// send has just started.
bool watchHostByte(HostWatch& watch, unsigned char byte, bool& zmodem);
