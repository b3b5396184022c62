// Brings a new frame onto the screen: from the previous surface (the picture shown
// before the change) to the screen surface, through one of 25 timed transitions, paced
// by the host's clock and cut short by a click.
#pragma once

namespace torvan {

class Host;
class Random;
struct SequenceState;
struct Surfaces;

inline constexpr int kTransitionCount = 25;

// What the script and the player's settings say about the transitions.
struct TransitionValues {
  bool plainCut = false;  // fast graphics or skipping: every type is a plain cut
  int irisX = 400;        // the iris's centre, which sets how far it opens
  int irisY = 300;
  int fadeSteps = 16;  // the checkered fade's steps; outside 1..128, 16
  // Full-screen text: the frame shown stays the start of the next transition.
  bool keepScreenAsPrevious = false;
};

// Runs transition `number` to its end. Negative numbers and `values.plainCut` give a
// plain cut; numbers above 24 show nothing new. The window ends up showing the screen
// surface whenever a type ran (or was cut). True when a click cut the transition short;
// types 9, 13 and 24 never say so.
bool RunTransition(Host& host, Surfaces& s, Random& rng, SequenceState& run,
                   const TransitionValues& values, int number);

}  // namespace torvan
