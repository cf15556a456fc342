#include "newspane/selection.h"

#include "core.h"
#include "directory/topics.h"
#include "handoff/commandfile.h"

void selectTopic() {
    const BoundedText<kTopicWidth>& line = topicLine(menu.newsTop + menu.newsRow);
    // Characters past the line's end are '\0', which no scan stops on.
    menu.prefix.clear();
    int i = 0;
    do {
        if (++i > line.length) return;
        if (line.at(i) != '*' && line.at(i) != '.') menu.prefix.append(line.at(i));
    } while (line.at(i) != '*' && line.at(i) != '.');

    int j = menu.prefix.length + 1;
    menu.command = menu.prefix;
    menu.command.append('.');
    char stop;
    do {
        if (++j > line.length) return;
        stop = line.at(j);
        if (stop != '/' && stop != '*') menu.command.append(stop);
    } while (stop != '/' && stop != ' ' && stop != '*');

    if (stop == '/') {
        loadGroupListing();
        menu.savedNewsTop = menu.newsTop;
        menu.savedNewsRow = menu.newsRow;
        menu.inGroupListing = true;
        menu.newsTop = 0;
        menu.newsRow = 1;
    } else if (stop == ' ' && line.at(j - 1) != '*') {
        menu.command = joinText<60>(joinText<60>(menu.reader, " "), copyText(line, 1, j - 1));
        handOff();
    } else if (line.at(j - 1) == '*') {
        menu.prefix.assign(copyText(line, 1, j - 2));
        loadSubHierarchy();
        menu.inSubHierarchy = true;
        menu.newsTop = 0;
        menu.newsRow = 1;
    }
}
