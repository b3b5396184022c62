// The recollection screen: its preview runs on the timer, and a drag ends on the
// release.
#include "core/engine.h"
#include "modes/recollection.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class Recollection final : public Screen {
 public:
  const char* name() const override { return "recollection"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kRecollection; }
  bool holdsPlayer() const override { return true; }

  Route mouseMove(Engine& e, Point p) override {
    recollectionMouseMove(e, p);
    return Route::Taken;
  }
  // A click or release that leaves the screen or starts a scene goes on to the story,
  // which is back by then.
  Route mouseDown(Engine& e, Point p, MouseButton button) override {
    recollectionMouseDown(e, p, button);
    return storyIsBack(e);
  }
  Route mouseUp(Engine& e, Point p, MouseButton button) override {
    recollectionMouseUp(e, p, button);
    return storyIsBack(e);
  }
  Route tick(Engine& e) override {
    recollectionTick(e);
    return Route::Taken;
  }

 private:
  static Route storyIsBack(const Engine& e) {
    return e.run.gameMode == kStory ? Route::Pass : Route::Taken;
  }
};

}  // namespace

Screen& recollectionScreen() {
  static Recollection screen;
  return screen;
}

}  // namespace torvan
