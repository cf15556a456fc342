// The ftp login against a hostile server double on 127.0.0.1, with the real
// ftp client between: the e-mail is typed only at the password prompt the
// client itself asks with echo off, whatever the server's replies look like.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "heldsignals.h"
#include "sessions/ftplogin.h"
#include "testing.h"

namespace {

constexpr const char* kMail = "jdoe@example.net";

// Lines that end like a password prompt, cut so that one of them is likely
// to end a read of the client's output.
std::string lures() {
    std::string text;
    for (int pad = 0; pad < 40; ++pad)
        text += "331-" + std::string(pad * 7 % 1000, 'x') + " Password:\r\n";
    return text;
}

struct Double {
    std::string banner;     // the greeting's lines before "220 ready"
    std::string afterUser;  // the reply to USER
    std::string received;   // USER and PASS lines as they came
};

// One session: greets, answers USER as the case says, PASS with 230, SYST,
// and QUIT; once logged in (or after five seconds) it types "quit" for the
// user into `keys`, so that the client ends.
void serve(int listener, Double& side, int keys) {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    auto say = [fd](const std::string& text) { (void)!write(fd, text.data(), text.size()); };
    say(side.banner + "220 ready\r\n");
    auto start = std::chrono::steady_clock::now();
    bool quitTyped = false;
    std::string pending;
    for (;;) {
        if (!quitTyped && std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
            (void)!write(keys, "quit\n", 5);  // no hang, whatever happened
            quitTyped = true;
        }
        char bytes[512];
        ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got == 0) break;
        if (got < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pending.append(bytes, static_cast<size_t>(got));
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            std::string verb = line.substr(0, 4);
            if (verb == "USER" || verb == "PASS") side.received += line + "|";
            bool loggedIn = verb == "PASS" || (verb == "USER" && side.afterUser[0] == '2');
            if (verb == "USER")
                say(side.afterUser);
            else if (verb == "PASS")
                say("230 logged in\r\n");
            else if (verb == "SYST")
                say("215 UNIX Type: L8\r\n");
            else if (verb == "QUIT")
                say("221 bye\r\n");
            else
                say("502 no\r\n");
            if (loggedIn && !quitTyped) {
                (void)!write(keys, "quit\n", 5);
                quitTyped = true;
            }
        }
    }
    close(fd);
}

std::string loginAgainst(Double side) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::string port = std::to_string(ntohs(address.sin_port));
    int keys[2];
    EXPECT_EQ(pipe(keys), 0);
    int oldInput = dup(STDIN_FILENO);
    dup2(keys[0], STDIN_FILENO);
    std::thread server(serve, listener, std::ref(side), keys[1]);
    const char* argv[] = {"ftp", "127.0.0.1", port.c_str(), nullptr};
    FtpAnswers answers;
    std::snprintf(answers.login, sizeof answers.login, "anonymous");
    std::snprintf(answers.password, sizeof answers.password, "%s", kMail);
    runFtpLogin(argv, nullptr, answers);
    server.join();
    dup2(oldInput, STDIN_FILENO);
    for (int fd : {oldInput, keys[0], keys[1], listener}) close(fd);
    return side.received;
}

TEST(FtpServerDouble, TheMailGoesOnlyToThePasswordPromptWithEchoOff) {
    if (access("/usr/bin/ftp", X_OK) != 0) GTEST_SKIP() << "no ftp client";
    holdSignals();  // the child's end is seen as ravlo sees it
    struct Case {
        const char* what;
        Double side;
        std::string received;
    } cases[] = {
        {"prompts in the reply at a read's end",
         {"", lures() + "331 send password\r\n", ""},
         "USER anonymous|PASS " + std::string(kMail) + "|"},
        {"no password asked", {"", "230 no password needed\r\n", ""}, "USER anonymous|"},
        {"a password prompt before the name's",
         {"220-Password:\r\n220- Password: \r\n", "331 send password\r\n", ""},
         "USER anonymous|PASS " + std::string(kMail) + "|"},
    };
    for (const Case& c : cases) EXPECT_EQ(loginAgainst(c.side), c.received) << c.what;
}

}  // namespace
