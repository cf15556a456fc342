// TEMPORARY: see roomlist_standin.h.
#include "roomlist_standin.h"

#include "linefile.h"

namespace {
LineFile sample;

bool grammarLine(std::string_view line) {
    if (line.size() >= 3 && line[2] == '-') return true;
    for (std::string_view word : {"offers:", "+++", "beginuse", "end."})
        if (containsText(line, word)) return true;
    return line.find_first_not_of(' ') == std::string_view::npos;
}
}  // namespace

int listRooms(const char* fileName, RoomName* rooms, int capacity) {
    openRead(sample, fileName);
    int count = 0, n = 0, candidate = 0;
    bool inside = false, inUse = false;
    BoundedText<40> candidateName;
    BoundedText<200> line;
    for (;;) {
        readLine(sample, line);
        if (endReached(sample)) break;
        ++n;
        std::string_view text = line.view();
        // A beginuse block hides everything up to its "end." line, department lines included, so
        // nothing in it can start a room.
        if (inUse) {
            inUse = !containsText(text, "end.");
        } else if (inside) {
            inside = !containsText(text, "+++");
        } else if (containsText(text, "beginuse")) {
            inUse = true;
        } else if (text.size() >= 3 && text[2] == '-') {
            if (candidate > 0) {
                // Only the first `capacity` rooms are stored, but counting goes on: with capacity
                // 2 and three rooms the result is 3, so a caller must bound it before indexing.
                if (count < capacity) {
                    rooms[count].name = candidateName;
                    rooms[count].line = candidate;
                }
                ++count;
            }
            candidate = 0;
            inside = true;
        } else if (!grammarLine(text)) {
            candidate = n;
            candidateName = copyText(text, 1, 40);
        }
    }
    closeFile(sample);
    return count;
}
