// The presenter over real terminal descriptions, and the same with REP, ECH
// or bce taken out: after each update the emulated terminal shows what the
// model holds in every visible cell (a blank's foreground cannot be seen).
#include "presenter/presenter.h"

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "console.h"
#include "core.h"
#include "cp437.h"
#include "examples.h"
#include "terminfo.h"
#include "testing.h"
#include "vt.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr signed char kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Description {
    std::string name;
    TermInfo info;
};

// A loaded entry stays loaded, as in the programs (which load one).
bool load(TermInfo& info, const char* name) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler kept;
#endif
    return loadTermInfo(info, name, -1);
}

// Every loaded entry, then each with one capability taken out.
std::vector<Description>& descriptions() {
    static std::vector<Description> all;
    if (!all.empty()) return all;
    for (const char* name :
         {"xterm-256color", "xterm", "vt100", "linux", "screen", "tmux-256color"}) {
        TermInfo info;
        if (!load(info, name)) continue;
        all.push_back({name, info});
    }
    for (const char* name : {"xterm-256color", "linux"}) {
        TermInfo info;
        if (!load(info, name)) continue;
        all.push_back({std::string(name) + " without rep", info});
        all.back().info.repeat = nullptr;
        all.push_back({std::string(name) + " without ech", info});
        all.back().info.eraseChars = nullptr;
        all.push_back({std::string(name) + " without bce", info});
        all.back().info.eraseInColour = false;
    }
    return all;
}

struct Visible {
    char32_t glyph;
    int fore, back;  // 0-15 and 0-7, -1 the terminal's own
    bool reverse;
};

// What the user sees of a model cell on this terminal.
Visible expected(const Cell& cell, const TermInfo& info, bool ownColours) {
    char32_t glyph = cp437Glyph(cell.code);
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1)
        glyph = static_cast<unsigned char>(cp437Ascii(cell.code));
    int fore = cell.fore, back = cell.back;
    if (ownColours) {
        if (fore < 0) fore = kLightGrey;
        if (back < 0) back = kBlack;
    }
    if (info.colours < 8) return {glyph, -1, -1, back > 0};
    return {glyph, fore < 0 ? -1 : kAnsi[fore & 7] + (fore & 8), back < 0 ? -1 : kAnsi[back & 7],
            false};
}

Visible seen(const VtCell& cell, const TermInfo& info) {
    int fore = cell.pen.fore;
    if (cell.pen.bold && fore >= 0 && fore < 8) fore += 8;  // bright by bold, on eight colours
    if (info.colours < 8) return {cell.glyph, -1, -1, cell.pen.reverse};
    return {cell.glyph, fore, cell.pen.back, cell.pen.reverse};
}

std::string describe(const Visible& v) {
    return utf8(v.glyph) + " " + std::to_string(v.fore) + "/" + std::to_string(v.back) +
           (v.reverse ? " reversed" : "");
}

// Presents the screens one after the other, the last as the end's update,
// and checks the terminal after each.
void presentInTurn(const Description& d, const std::vector<Screen>& screens, bool ownColours,
                   bool endClear) {
    PresenterOptions options;
    options.utf8 = true;
    options.ownColours = ownColours;
    options.repeatOneByte = options.repeatMultiByte = true;  // as the emulator does
    startPresenter(d.info, options, kScreenColumns, kScreenRows);
    Vt vt;
    startVt(vt, kScreenRows, kScreenColumns);
    for (size_t i = 0; i < screens.size(); ++i) {
        const Screen& model = screens[i];
        bool last = endClear && i + 1 == screens.size();
        if (last)
            composeLastUpdate(model, 1, kScreenRows);
        else
            composeUpdate(model, 1, kScreenRows);
        int count = 0;
        const char* bytes = composedBytes(count);
        feedVt(vt, bytes, static_cast<size_t>(count));
        clearComposed();
        int wrong = 0;
        for (int r = 0; r < kScreenRows && wrong < 3; ++r)
            for (int c = 0; c < kScreenColumns && wrong < 3; ++c) {
                Visible want = last ? Visible{U' ', -1, -1, false}
                                    : expected(model.cells[r][c], d.info, ownColours);
                Visible got = seen(vt.main.at(r, c), d.info);
                bool same = want.glyph == got.glyph && want.back == got.back &&
                            want.reverse == got.reverse &&
                            (want.glyph == U' ' || want.fore == got.fore);
                if (!same) {
                    ++wrong;
                    ADD_FAILURE() << d.name << ", screen " << i << ", at column " << c + 1
                                  << " row " << r + 1 << ": " << describe(got) << ", expected "
                                  << describe(want);
                }
            }
        if (model.cursorShown && !last) {
            EXPECT_EQ(vt.main.row, model.row - 1) << d.name << ", screen " << i;
            EXPECT_EQ(vt.main.column, model.column - 1) << d.name << ", screen " << i;
        }
        EXPECT_EQ(vt.unknownSequences, 0) << d.name << ": " << vt.firstUnknown;
    }
}

class PresenterTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::setlocale(LC_CTYPE, "C.UTF-8");
        writeExampleFiles();
    }
    // The menu's screen after `keys`.
    Screen menuAfter(const std::string& keys) {
        resetMenuState();
        runScripted(keys, runMenu);
        return screen;
    }
};

TEST_F(PresenterTest, MenuScreensShowAsTheModelOnEveryTerminal) {
    std::vector<Screen> screens = {menuAfter(""),     menuAfter(kDown),
                                   menuAfter(kEnter), menuAfter(kEnter + kDown + kDown),
                                   menuAfter(kTab),   menuAfter("")};
    Screen cleared = screens.back();
    for (auto& row : cleared.cells)
        for (Cell& cell : row) cell = Cell{' ', kLightGrey, kBlack};
    screens.push_back(cleared);
    ASSERT_FALSE(descriptions().empty());
    for (const Description& d : descriptions()) presentInTurn(d, screens, true, true);
}

// A scrolling screen in the terminal's own colours, as setup's: lines pushed
// up from the bottom, one of them coloured.
TEST_F(PresenterTest, ScrollingScreenShowsAsTheModel) {
    std::vector<Screen> screens;
    Screen model;
    for (int step = 0; step < 4; ++step) {
        for (int r = 0; r + 1 < kScreenRows; ++r)
            for (int c = 0; c < kScreenColumns; ++c) model.cells[r][c] = model.cells[r + 1][c];
        std::string line = "line " + std::to_string(step) + " of the questions:";
        for (int c = 0; c < kScreenColumns; ++c) {
            Cell& cell = model.cells[kScreenRows - 1][c];
            cell = Cell{};
            if (c < static_cast<int>(line.size())) cell.code = static_cast<unsigned char>(line[c]);
            if (step == 2) cell.back = kBlue;
        }
        model.row = kScreenRows;
        model.column = static_cast<int>(line.size()) + 1;
        screens.push_back(model);
    }
    for (const Description& d : descriptions()) presentInTurn(d, screens, false, false);
}

}  // namespace
