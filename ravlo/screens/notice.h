// One line for the user between programs, on the normal screen, where the
// last program's output stays readable above it.
#pragma once

// Writes `text` on a line of its own.
void sayLine(const char* text);

// Writes `text` (cut to fit) and " Press a key." on one line of 80 columns,
// then waits for one key (an arrow or function
// key counts as one). Ctrl-C there ends ravlo (status 255), as do a hang-up
// (129), SIGTERM (143) and the end of input (254).
void sayAndWait(const char* text);

// As sayAndWait, with `text` whole: for a line that names a path.
void sayWholeAndWait(const char* text);
