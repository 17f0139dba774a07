// The daemon's list of hacks (the "programs:" resource of ~/.xscreensaver) with lumisca in it:
// what `lumisca --install-xscreensaver` writes, keeping everything else of the file.
#pragma once

#include <string>
#include <string_view>

namespace frontend {

// The settings text with lumisca's entry first in its programs list. Without a list of its
// own, the file takes the daemon's default list (the "*programs:" resource of `defaults`,
// the daemon's app-defaults file) with the entry added, so that no hack goes missing. Sets
// *already, and gives the text unchanged, when the list names lumisca already.
std::string WithLumiscaProgram(std::string_view settings, std::string_view defaults, bool* already);

}  // namespace frontend
