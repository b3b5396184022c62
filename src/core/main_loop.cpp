// The idle handler and the 55 ms timer: the two callbacks that drive everything. The
// screen on top of the screen stack (modes/screen_stack.h) is asked first; after it, the
// order of the tests in both is the order of precedence between the story's waits.
#include "core/main_loop.h"

#include <new>
#include <string>
#include <string_view>

#include "base/log.h"
#include "core/engine.h"
#include "core/sequence_input.h"
#include "modes/quick_buttons.h"
#include "modes/screens.h"
#include "save/rollback.h"
#include "script/interpreter.h"
#include "script/story_text.h"
#include "script/waits.h"
#include "sound/sound_system.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace torvan {

namespace {

bool windowOrFullScreenText(const Engine& e) {
  return e.page.windowShown || e.vars.sys[sys::kFullScreenText] != 0;
}

// The last resort when memory runs short: the loads that may need much of it refuse
// their own picture, movie or sound, and anything else that fails for memory inside a
// step is left where it failed. The flags a long operation holds while it runs are
// put back, since it no longer runs, and the engine goes on with the next pass.
template <class F>
void stepGuarded(Engine& e, std::string_view what, F step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    e.run.busy = 0;
    e.run.cutAllowed = 0;
    e.run.cutRequest = 0;
    // A picture scroll cut short by it is over.
    if (pictureScrollScreen().up(e)) e.screens.pop(e, pictureScrollScreen());
    warn("out of memory in " + std::string(what) + "; it is left where it failed");
  }
}

}  // namespace

std::int64_t Engine::idlePass() {
  ++run.frame;
  const std::int64_t t0 = host.tickCount();
  if (run.clickDebounce > 0) --run.clickDebounce;

  auto until = [&](std::int64_t due) {
    std::int64_t now = host.tickCount();
    return due > now ? due : now;
  };
  const std::int64_t pacing = t0 + kIdlePassFloorMs;

  if (screens.any(*this, &Screen::holdsStory)) return until(pacing);
  // Skip, auto and the button states change from many places (keys, menus, scripts);
  // the panel follows them here.
  if (screens.storyOnTop(*this)) updateQuickButtons(*this);

  if (screens.storyOnTop(*this)) {
    if (run.firstStep) {
      stepGuarded(*this, "the first story step", [this] { firstStoryStep(); });
      run.firstStep = false;
      return until(pacing);
    }
    if (run.busy) return until(pacing);
    stopKeptForAfterSequence(*this);
    // The random sequence depends on the player's timing.
    rng.discard();
    if (run.quit) {
      host.requestClose();
      return until(pacing);
    }
    if (run.skipState) {
      if (isPageWait(run.waitMode)) NewPage(text());
      run.waitMode = kNoWait;
    }
    if (run.choiceState || run.waitTicks || run.waitMode || run.voiceWait) return until(pacing);
    if (run.sleepTicks) {
      if (run.sleepTicks > 0) --run.sleepTicks;
      return until(pacing);
    }
    if (run.interpreterEnabled == 1) {
      stepGuarded(*this, "a story step", [this] { RunStep(*this); });
      // A page wait now is the step's own: the page the reader is shown.
      stepGuarded(*this, "keeping the page for rollback", [this] { noteRollbackPage(*this); });
    }
    if (std::int32_t autoSpeed = vars.sys[sys::kAutoSpeed]) return until(t0 + 5 * autoSpeed + 15);
  }
  // Only the top screen steps; the roll sequences run their own loops inside their
  // commands.
  if (Screen* top = screens.top(*this); top && top->stepsEveryPass())
    stepGuarded(*this, std::string("a ") + top->name() + " step", [&] { top->step(*this); });
  return until(pacing);
}

bool Engine::idleMayRest() const {
  // The tests of idlePass, in its order: rest only where a pass goes straight to pacing.
  if (run.clickDebounce > 0) return false;
  if (screens.any(*this, &Screen::holdsStory)) return true;
  // A screen that steps in the idle pass (the gallery viewer) needs every pass.
  if (const Screen* top = screens.top(*this); top && top->stepsEveryPass()) return false;
  if (!screens.storyOnTop(*this)) return true;
  if (run.firstStep) return false;
  if (run.busy) return true;
  if (run.quit || run.skipState) return false;
  if (run.choiceState || run.waitTicks || run.waitMode || run.voiceWait) return true;
  // Counted sleeps are counted by the passes themselves; only a click ends -1.
  return run.sleepTicks == -1;
}

void Engine::idleRested(std::int64_t passes) {
  if (passes <= 0) return;
  run.frame += passes;
  // The random sequence keeps depending on how long the player took.
  if (!screens.any(*this, &Screen::holdsStory) && screens.storyOnTop(*this) && !run.busy)
    for (std::int64_t i = 0; i < passes; ++i) rng.discard();
}

void Engine::timerTick() {
  ++run.tick;
  RefillBgmStream(soundSystem());
  if (screens.deliver(*this, [this](Screen& s) { return s.tick(*this); })) return;
  if (run.busy || !screens.storyOnTop(*this)) return;
  if (run.choiceState && run.promptCode == 0) return;
  const bool voice = IsVoicePlaying(soundSystem());
  if (!voice) run.voiceWait = false;
  if (run.waitTicks > 0) {
    --run.waitTicks;
    return;
  }
  if (run.waitMode == kNoWait) return;
  const std::int32_t autoSpeed = vars.sys[sys::kAutoSpeed];
  if (autoSpeed == 0) {
    if (run.waitMode != kPageWaitNoIcon) DrawClickWaitIcon(*this);
    return;
  }
  if (run.autoCountdown > 0) {
    --run.autoCountdown;
    if (run.autoCountdown == 0 && voice) run.autoCountdown = 1;
  } else if (voice) {
    run.autoCountdown = 1;
  }
  if (run.autoCountdown > 0) return;
  if (isPageWait(run.waitMode) && windowOrFullScreenText(*this)) NewPage(text());
  run.waitMode = kNoWait;
}

bool Engine::waitingForPlayer() const {
  // The backlog, the scene rewind, the panic screen and the extra screens hold the story
  // until the player leaves them.
  if (screens.any(*this, &Screen::holdsPlayer)) return true;
  return run.waitMode != kNoWait || run.choiceState != 0 || run.sleepTicks == -1;
}

bool Engine::storyStandsStill() const {
  if (run.quit) return true;
  // Before the first story step nothing is loaded yet, but "main" is about to be.
  if (!script.loaded) return !run.firstStep;
  // Ran off the end of the outermost scenario: only a menu can move the story now.
  return script.nextLine && script.pc >= script.size && script.depth == 0;
}

}  // namespace torvan
