// The values the main loop tests on every pass.
#pragma once

#include <cstdint>

#include "graphics/sequence_state.h"

namespace torvan {

enum GameMode : std::int32_t {
  kStory = 0,
  kWindowHidden = 1,
  kBacklog = 2,
  kEndingRoll = 3,
  kCreditsScroll = 5,
  kGallery = 6,
  kScreenEffect = 7,
  kRecollection = 8,
  kPageHistory = 9,
};

// The sequence flags (quit, busy, cuts) are the graphics floor's type, so that its timed
// sequences can take them without the rest of this state.
struct RunState : SequenceState {
  std::int32_t gameMode = kStory;
  std::int32_t waitMode = 0;  // 1 page, 2 line, 4 page keeping the voice, 5 page without icon
  std::int32_t waitTicks = 0;
  std::int32_t charDelay = 0;
  std::int32_t sleepTicks = 0;  // idle passes; -1 waits for a click
  bool voiceWait = false;
  std::int32_t choiceState = 0;
  std::int32_t skipState = 0;  // 1 skipping, 2 skipping to the next choice or unread text
  std::int32_t autoCountdown = 0;
  std::int32_t clickDebounce = 0;
  bool textSkip = false;
  // The text since the last "mark " was read in an earlier game (the quick buttons show
  // it; a load sets it from the mark in S025).
  bool textRead = false;

  std::uint8_t interpreterEnabled = 1;
  bool firstStep = false;
  // A close asked for while a sequence ran, kept apart from the cut request (which the
  // next sequence clears as it starts) until "gra " asks the question.
  bool closeDeferred = false;
  std::int32_t origin = 0;  // 0 story, 1 gallery viewer, 2 recollection

  bool backlogOpen = false;
  std::int32_t promptCode = 0;
  // A prompt or notice band is on the screen: the tool strip is locked.
  bool barLock = false;
  bool popupOpen = false;

  // A click or key came while a sequence that takes none ran (the ending roll, a screen
  // effect, a save) with skip or auto on: both stop once the sequence has ended.
  bool stopAfterSequence = false;
  // Host time at which the quick skip button was pressed to start skipping; -1 when it is
  // not held. Released after a long hold, the skip goes on to the next choice.
  std::int64_t skipButtonDownAt = -1;

  std::int64_t frame = 0;  // idle passes so far
  std::int64_t tick = 0;   // timer ticks so far
};

struct DisplayState {
  std::int32_t fullScreen = 0;  // 0 windowed, 1 full screen
  std::int32_t mode = 0;        // the display mode in force ("SMode", or 2 on narrow desktops)
  std::int32_t savedWidth = 0, savedHeight = 0, savedLeft = 0, savedTop = 0;
};

}  // namespace torvan
