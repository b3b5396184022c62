// Where the player finds a game when none is named on the command line.
#pragma once

#include <optional>
#include <string>

namespace torvan {

// True when the folder holds a game (its scenario archive).
bool holdsGame(const std::string& folder);

// The demo game that comes with the player: share/torvan/demo beside the installed
// program, the data folder it was built for, or the build tree's demo. Nothing when
// none of them holds a game.
std::optional<std::string> bundledDemo();

}  // namespace torvan
