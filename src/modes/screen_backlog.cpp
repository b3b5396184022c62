// The backlog viewer: it takes the wheel even while the story is busy, and nothing of
// the story moves while it is up.
#include "core/engine.h"
#include "modes/backlog_mode.h"
#include "modes/screens.h"
#include "text/backlog.h"

namespace torvan {
namespace {

// up() follows e.run.backlogOpen alone, and holdsStory and holdsPlayer keep the idle pass and the
// story's wait still while it is open.
class Backlog final : public Screen {
 public:
  const char* name() const override { return "backlog"; }
  ScreenLayer layer() const override { return ScreenLayer::Backlog; }
  std::optional<std::int32_t> gameMode() const override { return kBacklog; }
  bool up(const Engine& e) const override { return e.run.backlogOpen; }
  bool holdsStory() const override { return true; }
  bool holdsPlayer() const override { return true; }

  Route mouseMove(Engine& e, Point p) override {
    BacklogMouseMove(e.text(), p);
    return Route::Taken;
  }
  Route mouseDown(Engine& e, Point p, MouseButton button) override {
    // A right click closes the viewer; any other button goes to the backlog's own click handling.
    if (button == MouseButton::Right)
      popBacklog(e);
    else
      BacklogMouseDown(e, p, false);
    return Route::Taken;
  }
  Route mouseUp(Engine& e, Point, MouseButton) override {
    BacklogMouseUp(e.backlog);
    return Route::Taken;
  }
  Route wheel(Engine& e, int steps) override {
    BacklogWheel(e.text(), steps);
    return Route::Taken;
  }
  Route keyPress(Engine& e, char ch) override {
    // Backspace closes the viewer. Every other character is taken, so the game's letter keys do
    // not reach the story while it is open.
    if (ch == '\b') popBacklog(e);
    return Route::Taken;
  }
};

}  // namespace

Screen& backlogScreen() {
  // One static instance, so pushBacklog and popBacklog name the same object on the stack.
  static Backlog screen;
  return screen;
}

bool pushBacklog(Engine& e) {
  // The screen is pushed only when OpenBacklog succeeds.
  if (!OpenBacklog(e)) return false;
  e.screens.push(e, backlogScreen());
  return true;
}

void popBacklog(Engine& e) {
  CloseBacklog(e);
  e.screens.pop(e, backlogScreen());
}

}  // namespace torvan
