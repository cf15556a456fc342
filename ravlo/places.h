// Where ravlo finds the menu's data and navmenu, and where navmenu runs.
#pragma once

#include <climits>

inline constexpr int kPathMax = PATH_MAX;

struct Places {
    char data[kPathMax] = {};       // holds sample.txt and the listings
    char run[kPathMax] = {};        // navmenu's directory: the user can write it
    char downloads[kPathMax] = {};  // the file box: `run`/downloads
    char navmenu[kPathMax] = {};    // the program
    bool linked = false;            // `run` is the state directory, linked to `data`
};

// The data: the current directory when it holds sample.txt, else the site's
// directory under the install prefix (PREFIX/share/navmenu/site when it holds
// sample.txt, else the shipped PREFIX/share/navmenu/demo). navmenu runs in
// the current directory when that holds the data and can be written, else in
// the state directory ($XDG_STATE_HOME/ravlo, else ~/.local/state/ravlo,
// made 0700), which gets a link to each data file it does not hold as a file
// of its own. navmenu: the one beside ravlo, else the first on PATH.
// False when one of them cannot be had: `failure` then says why in one line.
bool findPlaces(Places& places, char* failure, int size);
