// The panic screen: a still picture ("panic.bmp" of the game folder) over everything and
// the game silenced until the next click, which puts the game back as it was.
#pragma once

#include <cstdint>
#include <string>

#include "base/surface.h"

namespace torvan {

class Engine;

struct PanicScreen {
  bool up = false;
  Surface savedScreen;     // the back buffer under the picture
  std::int32_t music = 0;  // the music requested (S003) when it came up
  std::string loopSe;      // the looping effect that was playing, Shift-JIS
};

void OpenPanic(Engine& e);
void ClosePanic(Engine& e);

}  // namespace torvan
