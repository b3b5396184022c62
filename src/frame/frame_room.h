// What the frame works on: the text floor's room (the page and the window, the surfaces
// and overlays they draw into, the host), the random generator the transitions draw
// from and the sequence flags they share with input, with what the story asks of the
// scene and of its transitions as plain values. The engine hands one out per call, so
// those values are the ones of the moment; nothing here writes them.
#pragma once

#include "graphics/scene.h"
#include "graphics/transition.h"
#include "text/text_room.h"

namespace torvan {

class Random;
struct SequenceState;

// How the story wants the next frame to look and to come onto the window.
struct FrameLook {
  SpritePlaces sprites;
  Tone tone;
  TransitionValues transition;
};

struct FrameRoom {
  // The full-screen text values (on, darkness, redraw) are its style.
  TextRoom text;
  Random& rng;
  SequenceState& run;
  FrameLook look;
};

}  // namespace torvan
