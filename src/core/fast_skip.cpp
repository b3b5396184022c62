/*
 * Runs a skip at machine speed. startSkipToChoice switches auto off and sets skip state 2.
 * fastSkipping checks the run state for anything that waits. runNextDue moves the story clock
 * through jump and runs the tick or pass that falls due first. runFastSkip repeats this within a
 * wall-clock slice, and the StorySchedule carries the due times between calls.
 */
#include "core/fast_skip.h"

#include <algorithm>
#include <chrono>

#include "core/engine.h"

namespace torvan {

void startSkipToChoice(Engine& e) {
  e.vars.sys[sys::kAutoSpeed] = 0;
  e.vars.sys[sys::kAutoButton] = 0;
  // Skip state 2 is set after startSkipping, so it replaces whatever state that call chose.
  e.startSkipping();
  e.run.skipState = 2;
}

bool fastSkipping(const Engine& e) {
  const RunState& r = e.run;
  if (r.skipState == 0 || r.gameMode != kStory || r.choiceState != 0) return false;
  if (r.backlogOpen || r.promptCode != 0 || r.busy || r.cutAllowed || r.popupOpen) return false;
  if (r.quit || r.firstStep || e.panic.up || e.closed()) return false;
  // A sleep that only a click ends waits for the reader, skipping or not.
  if (r.sleepTicks == -1 || r.interpreterEnabled != 1) return false;
  return !e.storyStandsStill();
}

void runNextDue(Engine& e, StorySchedule& s, const StoryClockJump& jump) {
  const std::int64_t now = e.host.tickCount();
  const std::int64_t due = std::min(s.nextPass, s.nextTick);
  // The clock only moves forward; when a step is already due, no jump is made.
  if (due > now) jump(due - now);
  const std::int64_t at = e.host.tickCount();
  if (at >= s.nextTick) {
    // One tick runs, and nextTick goes to the next slot after at. For example, nextTick 100 and at
    // 230 give 100 + 55·3 = 265.
    s.nextTick += kStoryTickMs * ((at - s.nextTick) / kStoryTickMs + 1);
    e.timerTick();
    return;
  }
  s.nextPass = e.idlePass();
}

bool runFastSkip(Engine& e, StorySchedule& s, const StoryClockJump& jump, int sliceMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(sliceMs);
  while (fastSkipping(e)) {
    runNextDue(e, s, jump);
    // The slice is checked after each step, so at least one step runs.
    if (Clock::now() >= end) break;
  }
  return fastSkipping(e);
}

}  // namespace torvan
