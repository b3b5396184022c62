// The viewer of the "view" blocks: the picture gallery, the scene gallery and the music
// rooms. It animates its buttons in every idle pass.
#include "core/engine.h"
#include "modes/gallery_viewer.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class Gallery final : public Screen {
 public:
  const char* name() const override { return "gallery"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kGallery; }
  bool holdsPlayer() const override { return true; }
  bool stepsEveryPass() const override { return true; }

  Route mouseMove(Engine& e, Point p) override {
    viewerMouseMove(e, p);
    return Route::Taken;
  }
  // A click that leaves the screen or starts a replayed scene goes on to the story,
  // which is back by then.
  Route mouseDown(Engine& e, Point p, MouseButton button) override {
    viewerMouseDown(e, p, button);
    return e.run.gameMode == kStory ? Route::Pass : Route::Taken;
  }
  void step(Engine& e) override { viewerStep(e); }
};

}  // namespace

Screen& galleryScreen() {
  static Gallery screen;
  return screen;
}

}  // namespace torvan
