// The small timed effects scripts call by number: the white flash, the darkened band,
// the sepia fade and the window shake. Each runs to its end inside its command with the
// busy flag set, dispatching messages at every step, and leaves the window showing a
// complete picture (and the window back in its place).
#pragma once

#include <cstdint>

#include "base/surface.h"
#include "graphics/sequence_state.h"

namespace torvan {

class Host;
class Random;
struct Surfaces;

// Seven white flashes over what the window shows, 20 ms white and 20 ms picture each;
// the picture is kept in the work surface meanwhile.
void whiteFlash(Host& host, Surfaces& s, SequenceState& run);

// Every byte of the rows outside [top, bottom) times level / 16, capped at 255 (levels
// above 16 brighten instead of wrapping; negative levels give black). The rows are
// clipped to the surface; an empty or inverted band darkens every row.
void darkenOutsideRows(Surface& s, int top, int bottom, int level);
// The same on the back buffer, then shown.
void darkenBand(Host& host, Surfaces& s, int top, int bottom, int level);

// Sepia toning in place: a = (B + G + R) / 3, then B = a / 4, G = 3a / 4, R = a.
void sepiaTone(Surface& s);
// The fade that uses it keeps the message window: frame/sepia_fade.h.

// The offset of one shake step: type 0 vertical, 1 horizontal, both by p up/left or
// down/right by bit 1 of p; type 2 one of the eight directions at random; any other
// type stays in place.
struct ShakeOffset {
  int dx = 0;
  int dy = 0;
};
ShakeOffset shakeStep(int type, int p, Random& rng);

// The window shake: the offset starts at `amplitude` and falls by 2 per elapsed
// `stepMs` frame while it is at least 1; the window is put back at the end. Amplitudes
// and steps far outside what a screen can show are clamped (with a warning) so that a
// shake always ends within a minute.
void shakeWindow(Host& host, Surfaces& s, SequenceState& run, Random& rng, int type, int amplitude,
                 int stepMs);

}  // namespace torvan
