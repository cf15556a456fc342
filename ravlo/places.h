// Where ravlo finds the menu's data and navmenu, and where navmenu runs.
#pragma once

#include <climits>

inline constexpr int kPathMax = PATH_MAX;
inline constexpr int kNoticeMax = 320;

struct Places {
    char data[kPathMax] = {};       // holds sample.txt and the listings
    char run[kPathMax] = {};        // navmenu's directory: the user can write it
    char downloads[kPathMax] = {};  // the file box: `run`/downloads
    char navmenu[kPathMax] = {};    // the program
    char setup[kPathMax] = {};      // setup's program; empty when there is none
    bool linked = false;            // `run` is the state directory, linked to `data`
    char notice[kNoticeMax] = {};   // one line about the site's data, or empty
};

// The data: the current directory when it holds sample.txt, else the site's
// directory (/etc/navmenu for the prefix /usr, else PREFIX/etc/navmenu, when
// it holds sample.txt), else the shipped PREFIX/share/navmenu/demo. navmenu runs in
// the current directory when that holds the data and can be written, else in
// the state directory ($XDG_STATE_HOME/ravlo, else ~/.local/state/ravlo,
// made 0700), which gets a link to each data file it does not hold as a file
// of its own: the user's own answers (READER.$$$, YOURINFO.$$$, written there
// by setup) win over the site's. navmenu: the one beside ravlo, else the
// first on PATH; setup: navmenu-setup (or setup) beside ravlo, else
// navmenu-setup on PATH.
// False when one of them cannot be had: `failure` then says why in one line.
bool findPlaces(Places& places, char* failure, int size);

// True when navmenu's directory lacks YOURINFO.$$$ or READER.$$$ (of the
// user's own or the site's) as a regular file: setup has not been answered.
bool answersMissing(const Places& places);

// When one of the files navmenu reads before its first screen (sample.txt,
// READER.$$$) cannot be read in navmenu's directory, one line saying which
// and how to mend it, into `text`; false when they all can.
bool startupProblem(const Places& places, char* text, int size);

// The first line of `name` in `dir` (found as navmenu finds it), up to its
// line end and at most `size` - 1 characters; empty when there is none.
void firstLineOf(const char* dir, const char* name, char* out, int size);

// The user's state directory ($XDG_STATE_HOME/ravlo, else
// ~/.local/state/ravlo), made when missing; false when it cannot be had.
bool stateDirectory(char (&dir)[kPathMax]);
