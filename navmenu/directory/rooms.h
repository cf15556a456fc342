// The room and department loaders: they fill the department pane's entries
// from CURROOM.$$$ and sample.txt. Each opens its files afresh and closes them
// before it returns, so a changed file takes effect at the next load.
#pragma once

#include "directory/grammar.h"

// Reads the room's name (the first 40 characters of the first line of
// CURROOM.$$$, blanks kept) into `menu.roomName`, then lists the room's
// departments: from the first line of sample.txt that contains the name up to
// the first line after it that contains "+++". On each line, in this order:
// "-" in column 3 starts entry `entryCount` + 1 with columns 4-43 as its label
// and an empty offer; a line containing "offers:" gives the latest entry its
// offer (columns 13-71; the last such line wins); "+++" ends the list. The
// "+++" line itself passes the first two tests.
// Odd cases: no room header line, or an empty name, gives 0 entries; a
// missing "+++" line lists on to the end of the file; an offers line before
// the first department line is ignored; beyond 20 departments further
// department and offers lines are ignored. `inDepartment` is not touched.
// Entries above `entryCount` keep what they held.
// A missing CURROOM.$$$ or sample.txt ends the program (run-time error 2).
void loadRoom();

// Sets `inDepartment` and lists the service entries of department
// `menu.deptName`: the lines after the first line of the whole file that
// contains "-" followed by the name (with an empty name, the first line with
// a dash), up to the next line that contains "offers:". A line whose columns
// 25-30 contain a service word starts a new entry: label columns 25-84, empty
// offer. Any other line gives the latest entry its offer (columns 26-85; the
// last such line wins).
// Odd cases: a department line that is not found gives 0 entries; a missing
// offers line lists on to the end of the file; a continuation line before the
// first service line is ignored; beyond 20 entries further service lines and
// their continuation lines are ignored.
// A missing sample.txt ends the program (run-time error 2).
void loadDepartment();
