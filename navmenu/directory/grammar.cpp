/*
 * Cuts single lines into the parts the menu acts on, by scanning characters once from left to
 * right without changing the line.
 */
#include "directory/grammar.h"

WorkingLine nextComponent(std::string_view line) {
    WorkingLine component;
    size_t dot = line.find('.');
    if (dot == std::string_view::npos) return component;
    for (size_t i = dot + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '.' || c == ' ') break;
        if (c != '\t') component.append(c);
    }
    return component;
}

TopicReading readTopicLine(std::string_view line) {
    TopicReading reading;
    int length = static_cast<int>(line.size());
    auto at = [line, length](int i) { return i >= 1 && i <= length ? line[i - 1] : '\0'; };
    int i = 0;
    do {
        if (++i > length) return reading;
        if (at(i) != '*' && at(i) != '.') reading.prefix.append(at(i));
    } while (at(i) != '*' && at(i) != '.');

    // The loop steps j before reading, so for "comp.ai x" j starts at 5, on the dot, and the first
    // character read is the "a" in column 6.
    int j = reading.prefix.length + 1;
    reading.filter = reading.prefix;
    reading.filter.append('.');
    reading.filterRead = true;
    char stop;
    do {
        if (++j > length) return reading;
        stop = at(j);
        // A blank is appended before it ends the loop, so that line's filter is "comp.ai ".
        if (stop != '/' && stop != '*') reading.filter.append(stop);
    } while (stop != '/' && stop != ' ' && stop != '*');

    if (stop == '/') {
        reading.kind = TopicKind::GroupListing;
    } else if (stop == ' ' && at(j - 1) != '*') {
        reading.name = copyText(line, 1, j - 1);
        if (isNewsgroupName(reading.name)) reading.kind = TopicKind::Newsreader;
    } else if (at(j - 1) == '*') {
        reading.kind = TopicKind::SubHierarchy;
        // For "comp* x" the blank stops the scan at j = 6, and j - 2 = 4 characters give "comp".
        reading.name = copyText(line, 1, j - 2);
    }
    return reading;
}
