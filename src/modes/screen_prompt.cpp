// The prompt's yes/no band: over everything, answered by the next click even while a
// long operation holds the story.
#include "core/engine.h"
#include "modes/prompt.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class Prompt final : public Screen {
 public:
  const char* name() const override { return "prompt"; }
  ScreenLayer layer() const override { return ScreenLayer::Question; }
  bool up(const Engine& e) const override { return e.run.promptCode != kPromptNone; }
  bool answersWhileBusy() const override { return true; }
  bool holdsStory() const override { return true; }

  Route mouseMove(Engine& e, Point p) override {
    PromptHover(e, p);
    return Route::Taken;
  }
  Route mouseDown(Engine& e, Point, MouseButton button) override {
    ClosePrompt(e, button);
    return Route::Taken;
  }
  // The release goes on below: a drag on the recollection screen ends, and the story's
  // quick buttons see the prompt for themselves.
  Route mouseUp(Engine&, Point, MouseButton) override { return Route::Pass; }
  Route keyPress(Engine&, char) override { return Route::Taken; }
  // The screen below keeps its time: the recollection's preview, the story's waits.
  Route tick(Engine&) override { return Route::Pass; }
};

}  // namespace

Screen& promptScreen() {
  static Prompt screen;
  return screen;
}

}  // namespace torvan
