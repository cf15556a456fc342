// The setup dialogue: six questions on a plain scrolling screen, in the
// terminal's own colours, then the setup files and how to start the launcher.
#pragma once

#include <string_view>

// The example e-mail address the first question shows, and its local part,
// which the user id would then be.
inline constexpr std::string_view kExampleAddress = "jdoe@example.net";
inline constexpr std::string_view kExampleUserId = "jdoe";

// Clears the screen, asks for the user id, e-mail address, telephone number,
// line settings (1 8N1, 2 7E1, ENTER 8N1) and newsreader (1 rn, 2 trn, ENTER
// rn), then the install path; writes the setup files, shows the closing text
// and ends the program with status 0. Typed answers are echoed and kept to
// their first 80 characters, never checked or changed. At a key question only
// 1, 2 and ENTER act; every other code, each half of an extended key judged
// by itself, is passed over without echo or sound. Ctrl-C at any question
// ends the program (status 255) before any file is written.
// Unattended, with the answers piped in: one line per typed answer and one key
// per key question, e.g. "jdoe\njdoe@example.net\n5551234\n21c:\\ravlo\n".
// Input that ends early ends the program with kStatusInputEnded, no file written.
[[noreturn]] void runQuestionnaire();
