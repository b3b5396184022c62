// The panic picture: the next click puts the game back. It holds the story through the
// busy count, so everything but that click goes on to the screens below, which find
// the story busy.
#include "core/engine.h"
#include "modes/panic_screen.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class PanicPicture final : public Screen {
 public:
  const char* name() const override { return "panic screen"; }
  ScreenLayer layer() const override { return ScreenLayer::Panic; }
  bool up(const Engine& e) const override { return e.panic.up; }
  bool answersWhileBusy() const override { return true; }
  bool holdsPlayer() const override { return true; }

  Route mouseMove(Engine&, Point) override { return Route::Pass; }
  Route mouseDown(Engine& e, Point, MouseButton) override {
    popPanic(e);
    return Route::Taken;
  }
  Route mouseUp(Engine&, Point, MouseButton) override { return Route::Pass; }
  Route wheel(Engine&, int) override { return Route::Pass; }
  Route keyDown(Engine&, KeyCode) override { return Route::Pass; }
  // No voice over the picture: it is there to silence the game.
  Route keyPress(Engine&, char ch) override { return ch == 'V' ? Route::Taken : Route::Pass; }
  Route tick(Engine&) override { return Route::Pass; }
};

}  // namespace

Screen& panicPictureScreen() {
  static PanicPicture screen;
  return screen;
}

void pushPanic(Engine& e) {
  OpenPanic(e);
  if (e.panic.up) e.screens.push(e, panicPictureScreen());
}

void popPanic(Engine& e) {
  ClosePanic(e);
  e.screens.pop(e, panicPictureScreen());
}

}  // namespace torvan
