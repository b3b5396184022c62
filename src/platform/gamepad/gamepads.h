// Game controllers through SDL2's game-controller API: every pad SDL knows a mapping for
// (its own database, plus SDL_GAMECONTROLLERCONFIG), picked up and let go as it is
// plugged in and out, read by polling. No window and no event queue of SDL's are used, so
// it sits beside any shell; the shell polls it on the engine's timer.
#pragma once

#include <cstdint>
#include <vector>

#include "base/input.h"

struct _SDL_GameController;

namespace torvan {

struct Sdl;

struct PadEvent {
  PadButton button;
  bool down = false;
};

class Gamepads {
 public:
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // False when SDL could not be loaded or its controller subsystem could not start
  // (warned about once); polls then return nothing.
  bool ready() const { return sdl_ != nullptr; }
  // The buttons pressed and released since the last poll, in a fixed button order,
  // after taking in pads plugged in and dropping pads pulled out. A pad pulled out with
  // a button held releases it, so a held skip does not stick.
  std::vector<PadEvent> poll();
  int connected() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    std::int32_t instance = -1;
    std::uint32_t held = 0;  // one bit per PadButton
  };
  const Sdl* sdl_ = nullptr;  // SDL's functions, once its controller support runs
  std::vector<Pad> pads_;
};

}  // namespace torvan
