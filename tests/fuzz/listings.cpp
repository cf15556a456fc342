// The hierarchy listing loaders over an arbitrary listing, prefix and group
// filter, each checked against a plain model of its rules.
//
// Input: [flags] [prefix] LF [command] LF [listing bytes]. Flag bit 0: a
// listing was chosen before (GEN1), so an unknown prefix searches that one.
// The listing bytes go to the file the loaders will open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "directory/grammar.h"
#include "directory/topics.h"
#include "fuzzing.h"
#include "state.h"

namespace {

using fuzzing::check;
using fuzzing::cut;

// The listing's lines from the one after the section header of `prefix` on,
// cut to 200; empty when there is no header line.
std::vector<std::string_view> sectionLines(std::string_view bytes, std::string_view prefix) {
    std::vector<std::string_view> lines = fuzzing::modelLines(bytes);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isSectionHeader(cut(lines[i], 200), prefix)) {
            std::vector<std::string_view> after(lines.begin() + static_cast<long>(i) + 1,
                                                lines.end());
            for (std::string_view& line : after) line = cut(line, 200);
            return after;
        }
    }
    return {};
}

// The topics and then the end line.
std::vector<std::string> modelSubHierarchy(const std::vector<std::string_view>& section,
                                           std::string_view prefix) {
    std::vector<std::string> topics;
    std::string previous;
    bool merged = false;
    for (std::string_view raw : section) {
        std::string line(raw);
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (isSectionEnd(line)) {
            topics.push_back(line);
            return topics;
        }
        std::string part(nextComponent(line).view());
        if (!part.empty() && part == previous) {
            if (!merged)
                topics.back() = std::string(
                    cut(std::string(prefix) + "." + part + "/" + std::string(kDirectoryFiller),
                        kTopicWidth));
            merged = true;
        } else {
            previous = part;
            merged = false;
            topics.emplace_back(cut(line, kTopicWidth));
        }
    }
    topics.emplace_back();
    return topics;
}

std::vector<std::string> modelGroupListing(const std::vector<std::string_view>& section,
                                           std::string_view filter) {
    std::vector<std::string> topics;
    // The rule as it is defined, two searches: holdsGroupUnder does it in one.
    std::string dot = std::string(filter) + ".", blank = std::string(filter) + " ";
    for (std::string_view line : section) {
        if (isSectionEnd(line)) {
            topics.emplace_back(line);
            return topics;
        }
        if (containsText(line, dot) || containsText(line, blank))
            topics.emplace_back(cut(line, kTopicWidth));
    }
    topics.emplace_back();
    return topics;
}

void expectTopics(const std::vector<std::string>& want, const char* what) {
    check(menu.topicCount >= 1 && menu.topicCount <= kTopicCapacity, "topicCount out of range");
    check(menu.topicCount == static_cast<int>(want.size()), what);
    for (size_t n = 0; n < want.size(); ++n)
        check(topicLine(static_cast<int>(n) + 1) == want[n], what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterPrivateDirectory();
    static const unsigned char noKeys[1] = {};
    startScriptedConsole(noKeys, 0);  // the sub-hierarchy loader sets colours
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    menu.prefix = fuzzing::takeField(rest);
    menu.command = fuzzing::takeField(rest);
    std::string_view listing = rest;

    // Which file the loaders open, if any.
    menu.listingFile = (flags & 1) ? "GEN1" : "";
    chooseListingFile();
    const std::string chosen(menu.listingFile.view());
    if (!chosen.empty()) fuzzing::writeBytes(chosen.c_str(), listing);
    std::vector<std::string_view> section;
    if (!chosen.empty()) section = sectionLines(listing, menu.prefix);
    const std::string prefix(menu.prefix.view()), filter(menu.command.view());

    const int before = fuzzing::lowestFreeDescriptor();
    setTextColor(kCyan);
    setBackColor(kMagenta);
    loadSubHierarchy();
    check(screen.fore == kWhite && screen.back == kBlack, "sub-hierarchy load left other colours");
    check(menu.listingFile == chosen, "listing file differs");
    expectTopics(modelSubHierarchy(section, prefix), "sub-hierarchy differs from the model");

    loadGroupListing();
    check(menu.listingFile == chosen, "listing file differs");
    check(menu.prefix == prefix && menu.command == filter, "a loader changed its inputs");
    expectTopics(modelGroupListing(section, filter), "group listing differs from the model");

    check(fuzzing::lowestFreeDescriptor() == before, "a loader left a file open");
    return 0;
}
