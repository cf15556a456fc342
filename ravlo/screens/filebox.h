// The file box (what "LOCAL" brings up): the files the user has received, in
// the downloads folder, with name, size and date, sorted by name. ENTER opens
// one in the user's pager ($PAGER, else less, else more; with none of them a
// line says so), d deletes it after
// a y/n question, u sends it to the host (`upload`, the session's; its
// outcome said on the message row), Left or ESC goes back. Runs on the console, which the
// caller has taken (beginOwnScreen).
#pragma once

inline constexpr int kFileBoxMax = 200;  // files listed; further ones are counted only

#include "sessions/session.h"

void runFileBox(const char* downloads, Outcome (*upload)(const char* path) = nullptr);
