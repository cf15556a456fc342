/*
 * Reads the topic line under the cursor once, stores its prefix and any filter in `menu`, then
 * opens a listing or hands off the newsreader according to its kind.
 */
#include "newspane/selection.h"

#include "directory/grammar.h"
#include "directory/topics.h"
#include "handoff/commandfile.h"
#include "state.h"

void selectTopic() {
    TopicReading reading = readTopicLine(topicLine(menu.newsTop + menu.newsRow));
    menu.prefix = reading.prefix;
    if (reading.filterRead) menu.command = reading.filter;
    switch (reading.kind) {
        case TopicKind::GroupListing:
            loadGroupListing();
            // Saved before the reset below, which would lose the place to return to.
            menu.savedNewsTop = menu.newsTop;
            menu.savedNewsRow = menu.newsRow;
            menu.inGroupListing = true;
            menu.newsTop = 0;
            menu.newsRow = 1;
            break;
        case TopicKind::Newsreader:
            if (!isReaderWord(menu.reader)) break;  // nothing but the newsreader may run
            // The reader and its blank take at most 11 of the 60 characters, leaving 49 or more
            // for the name.
            menu.command = joinText<60>(joinText<60>(menu.reader, " "), reading.name);
            handOff();
        case TopicKind::SubHierarchy:
            menu.prefix.assign(reading.name);
            loadSubHierarchy();
            menu.inSubHierarchy = true;
            menu.newsTop = 0;
            menu.newsRow = 1;
            break;
        case TopicKind::None:
            break;
    }
}
