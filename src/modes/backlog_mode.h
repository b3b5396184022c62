// The backlog viewer as a mode of the game: it opens only while the script allows the
// window to be put aside (S028), sounds its cue, takes the story's place (GameMode 2, the
// tool strip off) and plays the voice of a marker the player clicks.
#pragma once

#include "base/geometry.h"

namespace torvan {

class Engine;

// Returns false when the script does not allow the viewer now.
bool OpenBacklog(Engine& e);
// A right click closes the viewer; a left click goes to it.
void BacklogMouseDown(Engine& e, Point p, bool rightButton);
void CloseBacklog(Engine& e);

}  // namespace torvan
