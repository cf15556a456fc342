// The news pane's moves over its list, shared by the full screen and the
// plain lines: the page turns and going back a level. Each changes the
// list and the cursor (`menu.newsTop`, `menu.newsRow`) only; drawing is the
// caller's.
#pragma once

// PgDn: the next page, cursor on its first row; nothing on the last page.
void nextNewsPage();
// PgUp: the previous page, cursor on its first row; nothing on the first.
void previousNewsPage();
// Left: from a group listing opened in a sub-hierarchy back to that
// listing, on the page and row it was opened from; from anywhere else back
// to the room's use list, on its first row.
void goBackALevel();
