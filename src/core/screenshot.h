// Screenshots: the 800 x 600 screen as a PNG named by the date and time, in the player's
// screenshot folder (F12 and the right-click menu's "スクリーンショット").
#pragma once

#include <ctime>
#include <string>

namespace torvan {

class Engine;

// "2026-12-13_10-14-05.png" for that local time; `serial` above 1 adds "-N" for a second
// shot within the same second.
std::string screenshotName(const std::tm& local, int serial = 1);

// Writes the screen into the engine's screenshot folder (created when missing) under a
// name no other file there has, and says where in a notice when the story can show one
// (always on stderr). Returns the file written, or an empty string when there is no
// folder or the write failed (warned about).
std::string takeScreenshot(Engine& e);

}  // namespace torvan
