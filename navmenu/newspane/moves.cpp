/*
 * Turns pages and goes back a level by changing menu.newsTop, the number of topics before the
 * page, and menu.newsRow, counted from 1.
 */
#include "newspane/moves.h"

#include "directory/topics.h"
#include "screen.h"
#include "state.h"

void nextNewsPage() {
    if (!hasNextPage(menu.newsTop, menu.topicCount - 1)) return;  // the end line is no topic
    menu.newsTop = static_cast<std::int16_t>(menu.newsTop + kPageRows);
    menu.newsRow = 1;
}

void previousNewsPage() {
    if (menu.newsTop < kPageRows) return;
    menu.newsTop = static_cast<std::int16_t>(menu.newsTop - kPageRows);
    menu.newsRow = 1;
}

void goBackALevel() {
    if (menu.inSubHierarchy && menu.inGroupListing) {
        // The loader rebuilds the list but leaves the cursor alone, so the saved page and row are
        // put back afterwards.
        loadSubHierarchy();
        menu.newsTop = menu.savedNewsTop;
        menu.newsRow = menu.savedNewsRow;
        menu.inGroupListing = false;
        return;
    }
    loadUseList();
    menu.inGroupListing = false;
    menu.inSubHierarchy = false;
    menu.newsTop = 0;
    menu.newsRow = 1;
}
