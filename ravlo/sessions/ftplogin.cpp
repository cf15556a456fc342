/*
 * Runs ftp on a pseudo-terminal, passes bytes between it and the user, and types the prepared
 * answers when it recognises a prompt. ftpAnswersFor prepares the answers once; watchFtp then
 * steps through the stages kept in FtpWatch and does no reading or writing itself, so its caller
 * must send the reply. runFtpLogin owns the pseudo-terminal and the loop that feeds watchFtp. It
 * holds the password back until the program has turned echo off, and moves the stage back when the
 * prompt proves false.
 */
#include "sessions/ftplogin.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "boundedtext.h"
#include "exchange.h"
#include "heldsignals.h"
#include "trimmed.h"
#include "ttyowner.h"
#include "writeall.h"

namespace {

void copyAnswer(std::string_view text, char (&out)[kAnswerMax]) {
    int length = 0;
    // The cast keeps bytes above 127, which are negative where char is signed. Text too long for
    // `out` is cut, leaving room for the ending null.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && c != 127 && length < kAnswerMax - 1)
            out[length++] = c;
    out[length] = '\0';
}

// A name prompt: "Name (host:user): " and the like; "Name (host:" is only
// its start.
bool isNamePrompt(std::string_view line) {
    line = trimmed(line);
    size_t open = line.rfind('(');
    // Output comes in pieces and the line is tested after each, so an open bracket means the
    // prompt is still being written. A line with no bracket counts as closed: "Name:" is a prompt.
    bool closed = open == std::string_view::npos || line.find(')', open) != std::string_view::npos;
    return line.starts_with("Name") && line.ends_with(":") && closed;
}

bool isPasswordPrompt(std::string_view line) {
    line = trimmed(line);
    // Without its first letter the test takes both "Password:" and "password:", whatever stands
    // before it on the line.
    return line.ends_with("assword:");
}

bool isFtpPrompt(std::string_view line) { return trimmed(line) == "ftp>"; }

int answerWith(const char* answer, char* reply, int capacity) {
    int length = static_cast<int>(std::strlen(answer));
    // Cuts the answer so that its newline still fits; `capacity` must be at least 1. The reply has
    // no ending null, only the returned length.
    if (length > capacity - 1) length = capacity - 1;
    std::memcpy(reply, answer, static_cast<size_t>(length));
    reply[length++] = '\n';
    return length;
}

}  // namespace

FtpAnswers ftpAnswersFor(std::string_view offer, std::string_view mail) {
    FtpAnswers answers;
    std::string_view cd = trimmed(copyText(offer, 1, kFtpLoginColumn - 1));
    // A bare "cd" is not sent: trimming has taken the blank that the test asks for.
    if (cd.starts_with("cd ")) copyAnswer(cd, answers.cd);
    std::string_view login = copyText(offer, kFtpLoginColumn, kAnswerMax);
    // The mark counts only right at the login column, as blanks are trimmed after it is removed:
    // "N: guest " gives "guest".
    if (login.starts_with("N:")) login.remove_prefix(2);
    login = trimmed(login);
    copyAnswer(login.empty() ? std::string_view("anonymous") : login, answers.login);
    copyAnswer(mail, answers.password);
    return answers;
}

int watchFtp(FtpWatch& watch, const FtpAnswers& answers, const char* bytes, int count, char* reply,
             int capacity) {
    if (watch.stage == FtpStage::Done) return 0;
    constexpr int kKept = static_cast<int>(sizeof watch.line);
    // Only the unfinished last line is left after the loop, so a prompt already followed by a line
    // end is not answered, and one call gives at most one answer.
    for (int i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            watch.length = 0;
        } else {
            if (watch.length == kKept) {  // a long line: its end is what counts
                std::memmove(watch.line, watch.line + 1, kKept - 1);
                --watch.length;
            }
            watch.line[watch.length++] = c;
        }
    }
    std::string_view line(watch.line, static_cast<size_t>(watch.length));
    int length = 0;
    switch (watch.stage) {
        case FtpStage::Name:
            if (isNamePrompt(line)) {
                length = answerWith(answers.login, reply, capacity);
                watch.stage = FtpStage::Password;
            } else if (isFtpPrompt(line)) {
                watch.stage = FtpStage::Done;
            }
            break;
        case FtpStage::Password:
            if (isPasswordPrompt(line)) {
                length = answerWith(answers.password, reply, capacity);
                watch.stage = FtpStage::Prompt;
            } else if (isFtpPrompt(line)) {
                watch.stage = FtpStage::Done;  // no password asked: the login failed
            }
            break;
        case FtpStage::Prompt:
            if (isFtpPrompt(line)) {
                if (answers.cd[0] != '\0') length = answerWith(answers.cd, reply, capacity);
                // Done even with no "cd" to send, so later "ftp>" prompts are left to the user.
                watch.stage = FtpStage::Done;
            }
            break;
        case FtpStage::Done:
            break;
    }
    if (length > 0) watch.length = 0;  // the prompt is answered: it must not match again
    return length;
}

namespace {

// The program is reading a password: its terminal echoes nothing.
bool echoOff(int slave) {
    termios modes;
    // If the modes cannot be read, echo counts as on and the password keeps waiting.
    return tcgetattr(slave, &modes) == 0 && (modes.c_lflag & ECHO) == 0;
}

void copyWindowSize(int to) {
    // When standard input has no window size, as with a pipe, the other side keeps its own.
    winsize size = {};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) ioctl(to, TIOCSWINSZ, &size);
}

}  // namespace

ChildEnd runFtpLogin(const char* const argv[], const char* dir, const FtpAnswers& answers) {
    ChildEnd failed;
    failed.exited = true;
    failed.status = 126;
    // Reads must not block: ravlo holds the slave open, so an emptied master gives no end of file,
    // and the last drain below would hang. O_NOCTTY keeps this from becoming ravlo's own
    // controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        if (master >= 0) close(master);
        return failed;
    }
    termios user;
    bool terminal = userTerminalModes(user);
    // The pseudo-terminal starts with the user's modes and size. ravlo keeps
    // its side open, so that reading never fails before the child has it;
    // the child's end tells when it is over.
    int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        close(master);
        return failed;
    }
    if (terminal) tcsetattr(slave, TCSANOW, &user);
    copyWindowSize(slave);
    pid_t child = startChild(argv, dir, name);
    if (child < 0) {
        close(slave);
        close(master);
        return failed;
    }
    // Comes after the last early return, so those failures have no terminal modes to put back.
    makeUserTerminalRaw();
    FtpWatch watch;
    bool inputOpen = true;
    // The password waits until the program has turned echo off, however
    // long, so that it never shows; more output first means the line was
    // no prompt of its (a server's reply that only looked like one).
    char password[kAnswerMax + 1];
    // Above 0 while a password waits to be sent; this length is the only mark of that.
    int passwordLength = 0;
    for (bool ended = false; !ended;) {
        if (passwordLength > 0 && echoOff(slave)) {
            writeAll(master, password, static_cast<size_t>(passwordLength));
            passwordLength = 0;
        }
        // poll skips a descriptor of -1, so input that has ended does not wake the loop again and
        // again.
        pollfd watched[3] = {{master, POLLIN, 0},
                             {heldSignalFd(), POLLIN, 0},
                             {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        // Echo going off wakes nothing, so while a password waits the loop looks every 20 ms.
        // After EINTR the zeroed revents make the round pass idly.
        if (poll(watched, 3, passwordLength > 0 ? 20 : -1) < 0 && errno != EINTR) break;
        if (watched[1].revents != 0) {
            // Setting the size on the master also makes the kernel send SIGWINCH to the program in
            // front there.
            if (takeHeldSignals(child) == SIGWINCH) copyWindowSize(master);
            // WNOWAIT leaves the ended child for waitChild to collect. With WNOHANG a running
            // child also gives 0, and the zeroed si_pid tells the two apart.
            siginfo_t info = {};
            ended =
                waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == child;
        }
        // What it wrote last is shown before the end is taken.
        while (ended || watched[0].revents != 0) {
            char bytes[4096];
            ssize_t count = read(master, bytes, sizeof bytes);
            if (count <= 0) break;
            writeAll(STDOUT_FILENO, bytes, static_cast<size_t>(count));
            // Output before echo went off withdraws the password. The stage goes back first, so
            // that these same bytes can still hold the real prompt.
            if (passwordLength > 0) {
                passwordLength = 0;
                watch.stage = FtpStage::Password;
            }
            char reply[kAnswerMax + 1];
            FtpStage before = watch.stage;
            int length = watchFtp(watch, answers, bytes, static_cast<int>(count), reply,
                                  static_cast<int>(sizeof reply));
            // watchFtp does not say which answer it gave; the step from Password to Prompt marks
            // the password, which is kept for later while other replies go out at once.
            if (before == FtpStage::Password && watch.stage == FtpStage::Prompt) {
                std::memcpy(password, reply, static_cast<size_t>(length));
                passwordLength = length;
            } else if (length > 0) {
                writeAll(master, reply, static_cast<size_t>(length));
            }
            // While the program runs, one read a round gives signals and keys their turn; once it
            // has ended, reading goes on until nothing is left.
            if (!ended) break;
        }
        if (watched[2].revents != 0) {
            char bytes[1024];
            ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
            if (count > 0) {
                writeAll(master, bytes, static_cast<size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                // The end of the user's input does not end the program, which goes on until it
                // exits by itself.
                inputOpen = false;
            }
        }
    }
    close(slave);
    close(master);  // hangs up whatever is left on it
    return waitChild(child);
}
