// What ENTER does on a topic line of the news pane.
#pragma once

// Reads the topic line under the cursor: a name ending in "/" opens its group
// listing (the page and row are saved for going back), a hierarchy name and
// "*" opens its sub-hierarchy listing, a plain group name hands off
// `menu.reader`, a blank and the name, ending the program. Any other line,
// including one whose scan runs off its end or whose name is no newsgroup's
// name (the launcher runs the hand-off as a command), changes nothing.
void selectTopic();
