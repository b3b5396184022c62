// The desktop shell: the game window with its tool strip, driven by Qt's event loop.
#pragma once

#include <string>

#include "core/engine.h"
#include "platform/qt/game_session.h"

namespace torvan {

// Runs the player in a window until it closes. Returns the process exit code: 1 when
// another copy is already running (its window is asked to come to the front, and one
// line on stderr says so; nothing is shown), when the lock cannot be had (one line says
// why and what to do), or when the game failed or could not start. With a
// `startupReport` file the player writes its start-up figures there at the first page
// and ends (the start-up benchmark runs it so).
int runQtShell(int argc, char** argv, const EngineOptions& options, const ShellOptions& shell = {},
               const std::string& startupReport = {});

// The lock file that keeps a second copy from starting, in the user's runtime folder
// ($XDG_RUNTIME_DIR), or the temporary folder where there is none.
std::string instanceLockPath();

}  // namespace torvan
