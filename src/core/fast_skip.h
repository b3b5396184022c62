// Skipping read text at the machine's own speed. While the reader skips, the shell stops
// pacing the idle passes by the wall clock: it runs passes and timer ticks back to back on
// the story's clock, in the order and at the story times a paced skip would have met
// them, so that everything the story does (the frame counter, the random sequence, the
// ticks) comes out the same; only the wall time between them is gone.
#pragma once

#include <cstdint>
#include <functional>

namespace torvan {

class Engine;

// When the next idle pass and the next timer tick fall due on the story's clock.
struct StorySchedule {
  std::int64_t nextPass = 0;
  std::int64_t nextTick = 0;
};

// The timer's period, as both hosts run it.
inline constexpr std::int64_t kStoryTickMs = 55;
// How much wall time one run of fast passes may take before the shell shows the screen
// and looks at input again: about 30 pictures a second.
inline constexpr int kFastSkipSliceMs = 33;

// Moves the story clock forward by so many milliseconds (the headless host's virtual
// clock, or the desktop clock's lead over the wall clock).
using StoryClockJump = std::function<void(std::int64_t ms)>;

// Starts skipping read text up to the next choice or the first unread line, whatever the
// settings say about stopping at either (skip state 2).
void startSkipToChoice(Engine& e);

// True while the story skips with nothing else to wait for: no choice, no screen or
// prompt over it, no sequence running, not stopped for good.
bool fastSkipping(const Engine& e);

// Moves the story clock to whichever of the next tick and the next pass falls due first
// and runs it; a tick due at the same moment as a pass runs first.
void runNextDue(Engine& e, StorySchedule& s, const StoryClockJump& jump);

// Runs passes and ticks while fastSkipping holds, for about sliceMs of wall time at most.
// Returns whether the skip goes on.
bool runFastSkip(Engine& e, StorySchedule& s, const StoryClockJump& jump,
                 int sliceMs = kFastSkipSliceMs);

}  // namespace torvan
