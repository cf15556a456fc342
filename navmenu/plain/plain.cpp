/*
 * Runs the menu as a dialogue: a page, a prompt, one typed line, then the page again when actOn
 * asks for it, else the prompt alone. The position, the focus and the lists stay in `menu`, and
 * `menu.deptFocus` decides which list the helpers read. A typed number is turned into the page and
 * cursor row that the full screen would have, so that the panes' own operations can act on it.
 */
#include "plain/plain.h"

#include <cstdio>
#include <string_view>

#include "console.h"
#include "deptpane/moves.h"
#include "handoff/commandfile.h"
#include "newspane/moves.h"
#include "newspane/newspane.h"
#include "newspane/selection.h"
#include "screen.h"
#include "state.h"
#include "trimmed.h"

namespace {

// One short of the 80 columns: writeChar starts a new line itself after column 80, so a full row
// would be followed by an empty one.
constexpr int kLineWidth = 79;
using PlainLine = BoundedText<kLineWidth>;

void say(std::string_view text) {
    writeText(text.substr(0, kLineWidth));
    newLine();
}

void appendNumber(PlainLine& line, int number) {
    // Room for the longest int, a sign and ten digits, with its end mark.
    char digits[12];
    int length = std::snprintf(digits, sizeof digits, "%d", number);
    line.append(std::string_view(digits, static_cast<size_t>(length)));
}

// The list shown: its items, its first item on the page, and its title.
int itemCount() { return menu.deptFocus ? menu.entryCount : menu.topicCount - 1; }
int pageTop() { return menu.deptFocus ? menu.deptTop : menu.newsTop; }

void sayTitle() {
    PlainLine title;
    if (!menu.deptFocus) {
        title.assign("NEWSGROUPS");
        if (menu.inSubHierarchy || menu.inGroupListing) {
            title.append(" in ");
            title.append(menu.prefix);
        } else {
            title.append(" of ");
            title.append(trimmed(menu.roomName));
        }
    } else if (menu.inDepartment) {
        title.assign("Dpt. : ");
        title.append(menu.deptName);
    } else {
        title.assign("DEPARTMENTS of ");
        title.append(trimmed(menu.roomName));
    }
    // Rounds up: 23 items give (23 + 9) / 10 = 3 pages, and an empty list still counts as one.
    int pages = itemCount() > 0 ? (itemCount() + kPageRows - 1) / kPageRows : 1;
    title.append(", page ");
    appendNumber(title, pageTop() / kPageRows + 1);
    title.append(" of ");
    appendNumber(title, pages);
    title.append(':');
    say(title);
}

void sayItem(int n) {
    PlainLine line;
    // The first page runs from 1 to 10, so once there is an item 10 the single digits move right
    // to line up with it.
    if (n < 10 && itemCount() >= 10) line.append(' ');
    appendNumber(line, n);
    line.append(". ");
    std::string_view description;
    if (menu.deptFocus) {
        line.append(menu.entries[n].label);
        description = menu.entries[n].offer;
    } else {
        char visible[kTopicWidth];
        int length = visiblePart(topicLine(n), visible);
        line.append(trimmed({visible, static_cast<size_t>(length)}));
        description = topicDescription(topicLine(n));
    }
    // Trimmed before the test, so a description of blanks adds no gap.
    description = trimmed(description);
    if (!description.empty()) {
        line.append("  ");
        line.append(description);
    }
    say(line);
}

void sayPage() {
    sayTitle();
    int top = pageTop();
    for (int n = top + 1; n <= top + kPageRows && n <= itemCount(); ++n) sayItem(n);
    if (itemCount() == 0) say("   (none)");
}

void sayHelp() {
    say("A number and ENTER chooses that line, as ENTER on it in the menu.");
    say("+ next page, - previous page, < or an empty line back a level.");
    say("d the departments, or back to the newsgroups (the menu's TAB).");
    say("t main topics menu, f file box, m mail, l a Unix command, q log out.");
}

// Line n of the list shown, as ENTER on it in the full screen.
void choose(int n) {
    if (menu.deptFocus) {
        // Entry 13 gives top 10 and row 16, the third of rows 14-23; updateSelection comes after
        // both, as the entry under the cursor depends on them.
        menu.deptTop = static_cast<std::int16_t>((n - 1) / kPageRows * kPageRows);
        menu.deptRow = static_cast<std::int16_t>(kFirstDeptRow - 1 + n - menu.deptTop);
        updateSelection();
        if (!hasSelection()) return;
        if (menu.inDepartment) chooseEntry();
        openDepartment();
        return;
    }
    // Taking 1 off first keeps item 20 on its own page: top 10, row 10, not top 20, row 0.
    menu.newsTop = static_cast<std::int16_t>((n - 1) / kPageRows * kPageRows);
    menu.newsRow = static_cast<std::int16_t>(n - menu.newsTop);
    selectTopic();
}

void goBack() {
    if (!menu.deptFocus) {
        goBackALevel();
    } else if (menu.inDepartment) {
        leaveDepartment();
    } else {
        menu.deptFocus = false;
    }
}

// The other list, as TAB gives the keyboard to the other pane.
void toggleLists() {
    menu.deptFocus = !menu.deptFocus;
    if (menu.deptFocus) updateSelection();
}

// Turns a page; false (and a line saying so) at the end it would pass.
bool turnPage(bool next) {
    int before = pageTop();
    if (menu.deptFocus)
        next ? nextDeptPage() : previousDeptPage();
    else
        next ? nextNewsPage() : previousNewsPage();
    // No result is taken from the moves, so an unchanged top is what shows that the list ended.
    if (pageTop() != before) return true;
    say(next ? "This is the last page." : "This is the first page.");
    return false;
}

void sayNumberRange() {
    PlainLine hint;
    if (itemCount() > 0) {
        hint.assign("Type a number from 1 to ");
        appendNumber(hint, itemCount());
        hint.append(", or ? for help.");
    } else {
        hint.assign("This list is empty: < goes back, ? gives help.");
    }
    say(hint);
}

// No line end follows, so the typing stands on the same row; readKey sends the waiting text out
// first.
void prompt() {
    PlainLine text;
    text.assign("Choose (");
    if (itemCount() > 0) {
        if (itemCount() > 1) text.append("1-");
        appendNumber(text, itemCount());
        text.append(", ");
    }
    text.append("+ - < d t f m l q ?): ");
    writeText(text);
}

// Acts on one typed line; true when the list is to be shown again.
bool actOn(std::string_view typed) {
    typed = trimmed(typed);
    if (typed.empty() || typed == "<") {
        goBack();
        return true;
    }
    if (typed.find_first_not_of("0123456789") == std::string_view::npos) {
        int n = 0;
        // Six digits at most are added up, so n cannot overflow; a longer number is refused below,
        // even one with leading zeros.
        for (char digit : typed.substr(0, 6)) n = n * 10 + (digit - '0');
        if (typed.size() > 6 || n < 1 || n > itemCount()) {
            sayNumberRange();
            return false;
        }
        choose(n);
        return true;
    }
    if (typed.size() == 1) {
        switch (typed[0]) {
            case '+':
                return turnPage(true);
            case '-':
                return turnPage(false);
            case 'd':
                toggleLists();
                return true;
            case '?':
                sayHelp();
                return false;
            default:
                // Comes back only for a character that is no command letter, which then gets the
                // hint below.
                leaveOnCommandLetter(static_cast<unsigned char>(typed[0]));
        }
    }
    sayNumberRange();
    return false;
}

}  // namespace

void runPlainMenu() {
    sayPage();
    // Needs no exit of its own: readKey ends the program when the input ends.
    for (;;) {
        prompt();
        BoundedText<80> typed;
        readConsoleLine(typed, 80);
        if (actOn(typed)) sayPage();
    }
}
