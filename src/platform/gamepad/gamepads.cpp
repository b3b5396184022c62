#include "platform/gamepad/gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "base/log.h"

namespace torvan {

namespace {

struct Binding {
  SDL_GameControllerButton sdl;
  PadButton button;
};

// In PadButton order, which is the order one poll reports them in.
constexpr Binding kBindings[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
};

std::uint32_t bit(PadButton b) {
  return 1u << static_cast<unsigned>(b);
}

void releaseAll(std::uint32_t held, std::vector<PadEvent>& out) {
  for (const Binding& b : kBindings)
    if (held & bit(b.button)) out.push_back({b.button, false});
}

}  // namespace

Gamepads::Gamepads() {
  // The player handles SIGINT and SIGTERM itself; SDL must not take them over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    warn(std::string("no gamepads: SDL's controller support did not start (") + SDL_GetError() +
         ")");
    return;
  }
  // State is polled; queued events would only pile up unread.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  ready_ = true;
}

Gamepads::~Gamepads() {
  if (!ready_) return;
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<PadEvent> Gamepads::poll() {
  std::vector<PadEvent> out;
  if (!ready_) return out;
  // Also finds devices plugged in or pulled out since the last update.
  SDL_GameControllerUpdate();

  for (auto it = pads_.begin(); it != pads_.end();) {
    if (SDL_GameControllerGetAttached(it->controller)) {
      ++it;
      continue;
    }
    releaseAll(it->held, out);
    SDL_GameControllerClose(it->controller);
    it = pads_.erase(it);
  }
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == id; }))
      continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_.push_back({c, id, 0});
  }

  for (Pad& p : pads_) {
    std::uint32_t now = 0;
    for (const Binding& b : kBindings)
      if (SDL_GameControllerGetButton(p.controller, b.sdl)) now |= bit(b.button);
    for (const Binding& b : kBindings) {
      const std::uint32_t m = bit(b.button);
      if ((now ^ p.held) & m) out.push_back({b.button, (now & m) != 0});
    }
    p.held = now;
  }
  return out;
}

}  // namespace torvan
