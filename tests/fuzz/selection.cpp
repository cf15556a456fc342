// ENTER on an arbitrary topic line: showTopicDescription and selectTopic,
// with the hand-off caught by the program-end hook. The four listings hold a
// small section for every hierarchy, so whatever the line names can load.
//
// Input: [cursor] [flags] [reader] LF [topic lines, each ended by CR]. The
// reader ends at a CR and the topic lines at a Ctrl-Z, as in their files. The
// cursor picks one of the lines or the end line after them; flag bit 0: a
// listing was chosen before (GEN1).
#include "newspane/selection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "directory/topics.h"
#include "fuzzing.h"
#include "handoff/commandfile.h"
#include "linefile.h"
#include "screen.h"
#include "state.h"

namespace {

using fuzzing::check;

constexpr int kMaxLines = 40;

struct ProgramEnded {
    int status;
};

[[noreturn]] void throwEnd(int status) { throw ProgramEnded{status}; }

// A small section for every hierarchy, in the listing the grammar gives it.
void writeListings() {
    for (std::string_view file : kListingNames) {
        std::string listing;
        for (const Hierarchy& hierarchy : kHierarchies) {
            if (hierarchy.listing != file) continue;
            std::string h(hierarchy.name);
            listing += "begin" + h + "\r\n" + h + ".a.one One\r\n" + h + ".a.two Two\r\n" + h +
                       ".b\tTab\r\n" + h + ".c " + h + ".a. mentioned\r\nend.\r\n";
        }
        fuzzing::writeBytes(std::string(file).c_str(), listing);
    }
}

// The first line of TEMPFILE.$$$ (up to its CR).
std::string commandFileFirstLine() {
    static LineFile file;
    BoundedText<255> line;
    openRead(file, kCommandFileName);
    readLine(file, line);
    closeFile(file);
    return std::string(line.view());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterPrivateDirectory();
    writeListings();
    setProgramEndHook(throwEnd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int cursor = data[0];
    const int flags = data[1];
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    // Reader and topics come from files: no CR inside, nothing from a Ctrl-Z on.
    std::string_view reader = fuzzing::takeField(rest);
    menu.reader = reader.substr(0, reader.find_first_of("\r\x1a"));
    rest = rest.substr(0, rest.find('\x1a'));

    int count = 0;
    while (!rest.empty() && count < kMaxLines) {
        size_t end = rest.find('\r');
        menu.topics[++count] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    menu.topics[count + 1] = "end.";
    menu.topicCount = static_cast<std::int16_t>(count + 1);
    const int n = 1 + cursor % menu.topicCount;
    menu.newsTop = static_cast<std::int16_t>((n - 1) / 10 * 10);
    menu.newsRow = static_cast<std::int16_t>(n - menu.newsTop);
    menu.savedNewsTop = menu.savedNewsRow = -1;
    menu.inGroupListing = false;
    menu.inSubHierarchy = false;
    menu.listingFile = (flags & 1) ? "GEN1" : "";
    menu.deptSel = 0;
    const std::string line(topicLine(n).view());

    static const unsigned char noKeys[1] = {};
    startScriptedConsole(noKeys, 0);
    const int before = fuzzing::lowestFreeDescriptor();

    showTopicDescription(n);
    std::string_view description = line;
    size_t blank = description.find(' ');
    description = blank == std::string_view::npos ? std::string_view{} : description.substr(blank);
    size_t text = description.find_first_not_of(' ');
    description = text == std::string_view::npos ? std::string_view{} : description.substr(text);
    description = fuzzing::cut(description, 60);
    check(menu.description == description, "description differs from the model");
    for (size_t k = 0; k < description.size(); ++k)
        check(cellAt(15 + static_cast<int>(k), kDescriptionRow).code ==
                  static_cast<unsigned char>(description[k]),
              "bar does not show the description");
    check(cellAt(80, kDescriptionRow).code == ' ' && cellAt(80, kDescriptionRow).back == -1,
          "bar wrote column 80");
    check(screen.fore == kWhite && screen.back == kBlack, "bar left other colours");

    const std::string readerWord(menu.reader.view());
    try {
        selectTopic();
    } catch (const ProgramEnded& end) {
        check(end.status == 0, "hand-off ended with a status other than 0");
        std::string_view command = menu.command.view();
        check(command == fuzzing::cut(readerWord + " " + line, command.size()),
              "command is not the reader and the line's start");
        check(isNewsgroupName(command.substr(readerWord.size() + 1)),
              "handed off a name that is no newsgroup's");
        check(commandFileFirstLine() == command, "command file differs from the command");
        check(fuzzing::lowestFreeDescriptor() == before, "hand-off left a file open");
        return 0;
    }
    check(fuzzing::lowestFreeDescriptor() == before, "selection left a file open");
    check(menu.topicCount >= 1 && menu.topicCount <= kTopicCapacity, "topicCount out of range");
    std::string_view prefix = menu.prefix.view();
    if (menu.inGroupListing) {
        check(menu.savedNewsTop + menu.savedNewsRow == n, "opening saved another position");
        check(menu.newsTop == 0 && menu.newsRow == 1, "listing opened off its first row");
        check(menu.command.view().substr(0, prefix.size() + 1) == std::string(prefix) + ".",
              "group filter does not start with the prefix");
    } else if (menu.inSubHierarchy) {
        check(menu.newsTop == 0 && menu.newsRow == 1, "listing opened off its first row");
        check(std::string_view(line).substr(0, prefix.size()) == prefix,
              "hierarchy is not the line's start");
    } else {
        check(menu.newsTop + menu.newsRow == n && menu.topicCount == count + 1,
              "a line that selects nothing changed the pane");
    }
    return 0;
}
