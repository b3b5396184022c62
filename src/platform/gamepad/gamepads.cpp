#include "platform/gamepad/gamepads.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "base/log.h"

namespace torvan {

// SDL is loaded when pads are first looked for, not with the player: with the libraries
// it pulls in (PulseAudio's and Wayland's clients, udev, the sound file codecs) it took
// milliseconds of linking before the first frame and megabytes before any pad was asked
// for. The functions used are looked up once, by name.
#define TORVAN_SDL_FUNCTIONS(X)      \
  X(SDL_SetHint)                     \
  X(SDL_InitSubSystem)               \
  X(SDL_QuitSubSystem)               \
  X(SDL_GetError)                    \
  X(SDL_JoystickEventState)          \
  X(SDL_GameControllerEventState)    \
  X(SDL_GameControllerUpdate)        \
  X(SDL_NumJoysticks)                \
  X(SDL_IsGameController)            \
  X(SDL_JoystickGetDeviceInstanceID) \
  X(SDL_GameControllerOpen)          \
  X(SDL_GameControllerClose)         \
  X(SDL_GameControllerGetAttached)   \
  X(SDL_GameControllerGetButton)

struct Sdl {
#define TORVAN_SDL_FIELD(name) decltype(&::name) name = nullptr;
  TORVAN_SDL_FUNCTIONS(TORVAN_SDL_FIELD)
#undef TORVAN_SDL_FIELD
};

namespace {

// The library's functions, or null with the reason in `why` (the same answer every time).
const Sdl* loadSdl(std::string& why) {
  static std::string failure;
  static const Sdl* loaded = []() -> const Sdl* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* e = dlerror();
      failure = std::string("SDL2 cannot be loaded (") + (e ? e : "libSDL2-2.0.so.0") + ")";
      return nullptr;
    }
    static Sdl sdl;
    bool complete = true;
#define TORVAN_SDL_LOOKUP(name)                                          \
  sdl.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (!sdl.name) {                                                       \
    failure = "SDL2 lacks " #name;                                       \
    complete = false;                                                    \
  }
    TORVAN_SDL_FUNCTIONS(TORVAN_SDL_LOOKUP)
#undef TORVAN_SDL_LOOKUP
    // Kept loaded for the run: SDL's threads and hot-plug watch live in it.
    return complete ? &sdl : nullptr;
  }();
  why = failure;
  return loaded;
}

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
  std::string why;
  const Sdl* sdl = loadSdl(why);
  if (!sdl) {
    warn("no gamepads: " + why);
    return;
  }
  // The player handles SIGINT and SIGTERM itself; SDL must not take them over.
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl->SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (sdl->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    warn(std::string("no gamepads: SDL's controller support did not start (") +
         sdl->SDL_GetError() + ")");
    return;
  }
  // State is polled; queued events would only pile up unread.
  sdl->SDL_JoystickEventState(SDL_IGNORE);
  sdl->SDL_GameControllerEventState(SDL_IGNORE);
  sdl_ = sdl;
}

Gamepads::~Gamepads() {
  if (!sdl_) return;
  for (Pad& p : pads_) sdl_->SDL_GameControllerClose(p.controller);
  sdl_->SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<PadEvent> Gamepads::poll() {
  std::vector<PadEvent> out;
  if (!sdl_) return out;
  const Sdl& sdl = *sdl_;
  // Also finds devices plugged in or pulled out since the last update.
  sdl.SDL_GameControllerUpdate();

  for (auto it = pads_.begin(); it != pads_.end();) {
    if (sdl.SDL_GameControllerGetAttached(it->controller)) {
      ++it;
      continue;
    }
    releaseAll(it->held, out);
    sdl.SDL_GameControllerClose(it->controller);
    it = pads_.erase(it);
  }
  const int count = sdl.SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!sdl.SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = sdl.SDL_JoystickGetDeviceInstanceID(i);
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == id; }))
      continue;
    if (SDL_GameController* c = sdl.SDL_GameControllerOpen(i)) pads_.push_back({c, id, 0});
  }

  for (Pad& p : pads_) {
    std::uint32_t now = 0;
    for (const Binding& b : kBindings)
      if (sdl.SDL_GameControllerGetButton(p.controller, b.sdl)) now |= bit(b.button);
    for (const Binding& b : kBindings) {
      const std::uint32_t m = bit(b.button);
      if ((now ^ p.held) & m) out.push_back({b.button, (now & m) != 0});
    }
    p.held = now;
  }
  return out;
}

}  // namespace torvan
