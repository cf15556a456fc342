// checkdata: the programs the entries of the data run, on this host (for a
// site directory: the users' entries run on this host).
#pragma once

namespace checkdata {

// A warning at the first service line of each kind whose client program is
// not on PATH, naming the Debian package that brings it; one for the
// newsgroups when no newsreader ravlo can open a group with is installed.
void checkClients();

}  // namespace checkdata
