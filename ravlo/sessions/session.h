// The session with the host: what the loop asks of it, whatever carries it
// (the user's own shell, an ssh connection, a dial-up line). The kind is
// chosen once at start (see the open functions); the loop only calls the
// verbs, so it never asks which kind it holds.
#pragma once

#include <string_view>

inline constexpr int kCommandMax = 255;  // characters of one command line, at most
inline constexpr int kReasonMax = 160;
inline constexpr int kAnswerMax = 100;

// How one command line ended on the host.
enum class Ending {
    Ran,     // it ran and ended with status 0
    Failed,  // it could not start or ended badly: `reason` says how
    Lost,    // the connection to the host went away: the session is over
};

struct Outcome {
    Ending ending = Ending::Ran;
    int status = 0;                // the exit status on the host, when one is known
    char reason[kReasonMax] = {};  // one line, without a line end, for Failed and Lost
};

// What ravlo types for the user into an ftp session: `login` at the name
// prompt, `password` at the password prompt, then `cd` (for example
// "cd /pub") at the first "ftp>" prompt after them. An empty `cd` sends
// nothing.
struct FtpAnswers {
    char login[kAnswerMax] = {};
    char password[kAnswerMax] = {};
    char cd[kAnswerMax] = {};
};

struct Session {
    // Words for the line at start, for example "the local shell".
    const char* description;
    // Runs one command line on the host on the user's terminal and waits for
    // it. `line` holds no line end.
    Outcome (*runCommand)(std::string_view line);
    // Runs `line` (an ftp command) on the host with ftp's questions answered
    // from `answers`; then the user has the session until ftp ends.
    Outcome (*runFtp)(std::string_view line, const FtpAnswers& answers);
    // Logs out or hangs up; safe to call twice and from every way out.
    void (*close)();
    // Runs the shell script `script` on the host apart from the user's
    // terminal and gives what it wrote to standard output (up to `size` - 1
    // characters, NUL-ended). False when the host cannot be asked that way
    // (the line: the user's terminal is the host's) or did not answer.
    bool (*ask)(const char* script, char* answer, int size);
    // Copies the file at `path` (in the file box) to the host, with its
    // progress on the user's terminal: Ran once it is there, else Failed (or
    // Lost) with the reason.
    Outcome (*upload)(const char* path);
};

// The user's own account on this machine: commands run by the user's shell
// ($SHELL, else /bin/sh) in the directory ravlo started in; ftp runs in
// `downloads`, so that what it fetches lands in the file box.
const Session* openLocalSession(const char* downloads);

// One OpenSSH connection to `destination` ([user@]host), shared by every
// command; `options` go to ssh when the connection is opened. nullptr when it
// could not be opened: `failure` then says why in one line.
const Session* openSshSession(const char* destination, const char* const* options, int optionCount,
                              Outcome& failure);

// A dial-up line: the modem on serial port `port` (1-4) at `rate` baud dials
// the telephone number of YOURINFO.$$$ in `infoDir`, logs in with its user
// id and waits for the host's shell prompt. Commands are typed on the host's
// shell over the line; ZMODEM sends land in `downloads`. nullptr when no
// connection was made: `failure` then says why in one line.
const Session* openLineSession(int port, int rate, const char* infoDir, const char* downloads,
                               Outcome& failure);
