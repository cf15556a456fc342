// checkdata: the files setup writes. READER.$$$, which the menu reads at
// start, and YOURINFO.$$$, which the launcher reads when it is there.
#pragma once

namespace checkdata {

// Present, one line, and "rn" or "trn"; otherwise what the menu will hand
// off when a newsgroup is chosen.
void checkReader();

// When present: the five lines setup writes, the fourth 8N1 or 7E1.
void checkUserInfo();

}  // namespace checkdata
