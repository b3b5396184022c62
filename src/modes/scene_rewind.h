// The scene rewind: the pages of the page history shown again one by one, each over the
// scene it was read on, its text in yellow and its first voice played. While it runs
// GameMode is 9; the story's own scene, page and text style are kept aside and come
// back when it ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/surface.h"
#include "graphics/surfaces.h"

namespace torvan {

class Engine;

struct SceneRewind {
  // Pages back from the next one to be committed: 2 shows the one before the newest,
  // 20 the oldest kept; 0 while no rewind runs.
  std::int32_t depth = 0;
  // The story as it stood when the rewind began.
  Surface screen, scene, background;
  std::array<Surface, 10> sprites;
  SceneLayers layers;
  std::string spriteList;
  std::int32_t textMode = 0;
};

// Starts the rewind (only while S028 allows it, and only with two pages committed).
// Returns false when it did not start.
bool StartRewind(Engine& e);
// +1 one page older, -1 one page newer; newer than the second newest ends the rewind.
void RewindStep(Engine& e, int direction);
void EndRewind(Engine& e);

}  // namespace torvan
