// What the programs exchange through files, spelled once. navmenu, setup,
// ravlo and the tools meet only through these files, so each name, line order
// and word lives here and nowhere else.
#pragma once

#include <string_view>

// ---- The fixed file names: written exactly; read exactly, then ignoring case ----

inline constexpr const char* kRoomFileName = "CURROOM.$$$";       // ravlo -> navmenu
inline constexpr const char* kCommandFileName = "TEMPFILE.$$$";   // navmenu -> ravlo
inline constexpr const char* kReaderFileName = "READER.$$$";      // setup -> navmenu
inline constexpr const char* kYourInfoFileName = "YOURINFO.$$$";  // setup -> ravlo

// ---- YOURINFO.$$$: one answer a line, in this order ----

enum YourInfoLine : int {
    kInfoUserId = 1,    // the user id on the host
    kInfoMail,          // the full e-mail address (the ftp password)
    kInfoPhone,         // the server's telephone number
    kInfoLineSettings,  // "8N1" or "7E1"
    kInfoInstallPath,   // where the package was unpacked
};
inline constexpr int kYourInfoLines = kInfoInstallPath;

// ---- TEMPFILE.$$$: the command, and for an ftp command a second line ----

// The words the command letters hand off; the launcher acts on each itself.
inline constexpr std::string_view kMainMenuCommand = "MAIN MENU";  // t
inline constexpr std::string_view kFileBoxCommand = "LOCAL";       // f
inline constexpr std::string_view kMailCommand = "mail";           // m
inline constexpr std::string_view kLogoutCommand = "logout";       // q

struct CommandLetter {
    char key;
    std::string_view command;
};
inline constexpr CommandLetter kCommandLetters[] = {
    {'t', kMainMenuCommand}, {'f', kFileBoxCommand}, {'m', kMailCommand}, {'q', kLogoutCommand}};

// A command (an entry's label, or one typed) that contains "ftp " (the word
// and a blank) is an ftp command: it is handed off with a second line, the
// entry's offer, and the launcher logs in with what that line says.
inline bool isFtpCommand(std::string_view command) {
    return command.find("ftp ") != std::string_view::npos;
}

// The second line: columns 1-49 the directory command ("cd ..."), from
// column 50 the login ("N:name"; none means anonymous).
inline constexpr int kFtpLoginColumn = 50;
// The second line of a typed ftp command: "cd .", 45 blanks, "N:anonymous".
inline constexpr std::string_view kFtpDefaultLine =
    "cd .                                             N:anonymous";
static_assert(kFtpDefaultLine.size() == 60 && kFtpDefaultLine[kFtpLoginColumn - 1] == 'N');

// The newsreader word of READER.$$$ and the group names of the listings are
// checked by the grammar's rules (navmenu/directory/grammar.h).
