// The main menu (what "MAIN MENU" brings up): the rooms of sample.txt, then
// the file box and logging out. Up and Down move, PgUp and PgDn page, ENTER
// chooses, Left or ESC goes back to the menu unchanged. Runs on the console,
// which the caller has taken (beginOwnScreen).
#pragma once

#include "directory/roomlist.h"

enum class MainChoice { Back, Room, FileBox, LogOut };

struct MainMenuChoice {
    MainChoice choice = MainChoice::Back;
    int room = 0;  // Room: the index into the list
};

// The cursor starts on room `current` (the current room; 0 when none of them).
MainMenuChoice runRoomsMenu(const RoomName* rooms, int count, int current);
