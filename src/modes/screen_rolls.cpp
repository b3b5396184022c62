// The credit sequences. Each runs its own loop inside its command, and input reaches
// it while the loop pumps the host's events: the ending roll takes none, a click asks
// the scrolling credits to stop, and the credits over the scene hold the story by its
// busy flag alone.
#include "core/engine.h"
#include "modes/screens.h"
#include "modes/scroll_roll.h"

namespace torvan {
namespace {

class EndingRoll final : public Screen {
 public:
  const char* name() const override { return "ending roll"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kEndingRoll; }
};

class CreditsScroll final : public Screen {
 public:
  const char* name() const override { return "credits scroll"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kCreditsScroll; }

  Route mouseDown(Engine& e, Point, MouseButton) override {
    StopScrollRoll(e, false);
    return Route::Taken;
  }
};

class CreditsRoll final : public StoryInputScreen {
 public:
  const char* name() const override { return "credits"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
};

}  // namespace

Screen& endingRollScreen() {
  static EndingRoll screen;
  return screen;
}

Screen& creditsScrollScreen() {
  static CreditsScroll screen;
  return screen;
}

Screen& creditsRollScreen() {
  static CreditsRoll screen;
  return screen;
}

}  // namespace torvan
