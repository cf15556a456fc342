// The rooms of sample.txt as the launcher's rooms menu and the checker find them.
#include "directory/roomlist.h"

#include <string>
#include <vector>

#include "examples.h"
#include "testing.h"

namespace {

class RoomListTest : public TempDirTest {};

// "name@line" for each room listed.
std::string roomsOf(const std::string& sample) {
    // Replaces the sample.txt of any earlier call, so a test can go through many samples in one
    // directory.
    writeFile("sample.txt", sample);
    RoomName rooms[8];
    int count = listRooms("sample.txt", rooms, 8);
    std::string out;
    // The count may exceed the array, as listRooms also counts rooms it had no slot for; the
    // second bound keeps the loop inside the 8 slots.
    for (int k = 0; k < count && k < 8; ++k)
        out += std::string(rooms[k].name.view()) + "@" + std::to_string(rooms[k].line) + ";";
    return out;
}

// Line numbers start at 1, and names keep the leading blank they have in the file.
TEST_F(RoomListTest, FindsTheRoomsInFileOrder) {
    EXPECT_EQ(roomsOf(exampleSample()), " Town Square@1; Harbour@18;");
}

TEST_F(RoomListTest, OddCases) {
    const std::string dept = at(3, "-Desk"), offers = at(5, "offers: x");
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string rooms;
    } cases[] = {
        {"free text before the header, blank and end. lines are no candidates",
         {"Welcome", " Hall", "   ", " end. ", dept, offers, "+++"},
         " Hall@2;"},
        {"a department line with no candidate before it heads no room",
         {dept, offers, "+++", " Yard", dept, offers, "+++"},
         " Yard@4;"},
        {"a use list inside the part, then a header: the first room lacks its +++",
         {" Hall", dept, offers, "beginuse", "end.", " Yard", dept, offers, "+++"},
         " Hall@1; Yard@6;"},
        {"between two blocks a line is free text, not a header",
         {" Hall", dept, offers, " Yard", dept, offers, "+++"},
         " Hall@1;"},
        {"a +++ in an entry line does not end the part",
         {" Hall", dept, at(25, "mail +++"), " Note", dept, offers, "+++", " Yard", dept, "+++"},
         " Hall@1; Yard@8;"},
        {"a candidate and beginuse: a room whose use list stands in its part",
         {" Hall", "beginuse", "end.", dept, offers, "+++"},
         " Hall@1;"},
        {"a beginuse after +++ is the waiting room's, whatever stands between",
         {" Hall", dept, offers, "+++", " Yard", "beginuse", "end.", dept, offers, "+++"},
         " Hall@1;"},
        {"the name is the first 40 characters",
         {std::string(45, 'n'), dept, "+++"},
         std::string(40, 'n') + "@1;"},
    };
    // The description is printed on failure, since the loop would otherwise not tell which case
    // went wrong.
    for (const Case& c : cases) EXPECT_EQ(roomsOf(crlf(c.lines)), c.rooms) << c.what;
}

// The return value is the number of rooms in the file, not the number stored, so a caller can tell
// that its array was too small. Here 5 is returned while 2 slots are filled.
TEST_F(RoomListTest, CountsBeyondTheCapacity) {
    std::vector<std::string> lines;
    for (int k = 0; k < 5; ++k)
        lines.insert(lines.end(), {" Room " + std::to_string(k), at(3, "-D"), "+++"});
    writeFile("sample.txt", crlf(lines));
    RoomName rooms[2];
    EXPECT_EQ(listRooms("sample.txt", rooms, 2), 5);
    EXPECT_EQ(rooms[1].name, " Room 1");
}

}  // namespace
