// The plain numbered form of the menu: a second face on the panes' own
// parts (the loaders, the topic selection, the department moves, the
// hand-off), for a terminal that cannot place the cursor, a screen reader's
// speech line or a slow line. One list at a time, each line its number, its
// text and its description, at most 79 columns of plain text, then a short
// prompt; what is typed comes a line at a time.
#pragma once

// Shows the news list (the room's use list to begin with), reads a line
// and acts on it, again and again: a number chooses that line of the list
// shown (as ENTER on it would), "+" and "-" turn its pages, "<" or an empty
// line go back a level (from the room's departments back to the news), "d"
// shows the other list (TAB), "?" the help, and t f m q l are the command
// letters. Never returns: every way out hands a command off and ends the
// program, as the full screen does.
[[noreturn]] void runPlainMenu();
