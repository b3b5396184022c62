// The page history: the wheel and Left/Right walk the pages, a left click goes one page
// newer and a right click straight back to the story.
#include "core/engine.h"
#include "modes/scene_rewind.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class PagesBack final : public Screen {
 public:
  const char* name() const override { return "page history"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kPageHistory; }
  bool holdsPlayer() const override { return true; }

  Route mouseDown(Engine& e, Point, MouseButton button) override {
    if (button == MouseButton::Right)
      popPageHistory(e);
    else
      RewindStep(e, -1);
    return Route::Taken;
  }
  Route wheel(Engine& e, int steps) override {
    if (!e.run.busy && !e.run.cutAllowed) RewindStep(e, steps > 0 ? +1 : -1);
    return Route::Taken;
  }
  Route keyDown(Engine& e, KeyCode key) override {
    if (key.key == Key::Left || key.key == Key::Right)
      RewindStep(e, key.key == Key::Left ? +1 : -1);
    return Route::Taken;
  }
};

}  // namespace

Screen& pageHistoryScreen() {
  static PagesBack screen;
  return screen;
}

bool pushPageHistory(Engine& e) {
  if (!StartRewind(e)) return false;
  e.screens.push(e, pageHistoryScreen());
  return true;
}

void popPageHistory(Engine& e) {
  EndRewind(e);
  e.screens.pop(e, pageHistoryScreen());
}

}  // namespace torvan
