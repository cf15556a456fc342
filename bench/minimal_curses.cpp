// The reference for the start-up figure: the least a full-screen ncursesw
// program does before its first frame. It initialises the library, draws one
// 80x25 screen of about the same make as the menu's (two double-line frames
// in white on blue, text in a few colours, a red bar) and waits for a key.
#define NCURSES_WIDECHAR 1

#include <curses.h>

#include <clocale>
#include <initializer_list>

namespace {

void frame(int top, int bottom) {
    attrset(COLOR_PAIR(1));
    mvaddwstr(top, 0, L"╔");
    for (int c = 1; c < 78; ++c) addwstr(c == 49 ? L"╦" : L"═");
    addwstr(L"╗");
    for (int r = top + 1; r < bottom; ++r)
        for (int c : {0, 49, 78}) mvaddwstr(r, c, L"║");
    mvaddwstr(bottom, 0, L"╚");
    for (int c = 1; c < 78; ++c) addwstr(c == 49 ? L"╩" : L"═");
    addwstr(L"╝");
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    start_color();
    use_default_colors();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_WHITE, COLOR_BLACK);
    init_pair(3, COLOR_GREEN, COLOR_BLACK);
    init_pair(4, COLOR_WHITE, COLOR_RED);
    frame(0, 11);
    frame(13, 24);
    for (int r = 1; r < 11; ++r) {
        attrset(COLOR_PAIR(r % 3 == 0 ? 3 : 2));
        mvprintw(r, 7, "reference.line.%02d A line of text like a topic", r);
        mvprintw(r + 13, 7, "reference entry %02d", r);
        mvprintw(r + 13, 59, "-Legend line %02d", r);
    }
    attrset(COLOR_PAIR(4));
    mvprintw(12, 0, "%-79s", " DESCRIPTION: a description bar across the screen");
    attrset(A_NORMAL);
    move(1, 2);
    refresh();
    getch();
    endwin();
    return 0;
}
