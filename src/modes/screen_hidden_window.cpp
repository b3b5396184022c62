// The scene without its message window: a click or W brings the window back. The
// story's right-click action (X) still works here.
#include "core/engine.h"
#include "graphics/present.h"
#include "modes/screens.h"
#include "script/story_text.h"
#include "text/message_window.h"

namespace torvan {
namespace {

class HiddenWindow final : public Screen {
 public:
  const char* name() const override { return "hidden window"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kWindowHidden; }

  Route mouseDown(Engine& e, Point, MouseButton) override {
    popHiddenWindow(e);
    return Route::Taken;
  }
  Route keyPress(Engine& e, char ch) override {
    if (ch != 'W' && ch != 'X') return Route::Pass;
    if (e.run.cutAllowed || e.run.busy) return Route::Taken;
    if (ch == 'W')
      popHiddenWindow(e);
    else
      e.rightClickAction();
    return Route::Taken;
  }
  // The back buffer holds the window; the scene is what the player sees.
  Route draw(Engine& e) override {
    showSurface(e.host, e.surfaces, e.surfaces.scene);
    return Route::Taken;
  }
};

}  // namespace

Screen& hiddenWindowScreen() {
  static HiddenWindow screen;
  return screen;
}

void pushHiddenWindow(Engine& e) {
  HideWindow(e);
  if (e.run.gameMode == kWindowHidden) e.screens.push(e, hiddenWindowScreen());
}

void popHiddenWindow(Engine& e) {
  RestoreWindow(e);
  e.screens.pop(e, hiddenWindowScreen());
}

}  // namespace torvan
