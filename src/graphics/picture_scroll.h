// "scroll ": a pan across a picture larger than the screen, one pixel per period, after
// the start view came in through a transition. A click jumps to the end view.
#pragma once

namespace torvan {

class Host;
struct SequenceState;
struct Surface;
struct Surfaces;

// Where the pan starts, which way it moves and how many pixels it runs, for a picture
// of w x h: 0 bottom to top, 1 left to right, 2 top to bottom, 3 right to left; any
// other direction stays at the top-left corner. A picture no larger than the screen in
// that direction gives length 0: the start view alone.
struct ScrollPlan {
  int x0 = 0, y0 = 0;
  int dx = 0, dy = 0;
  int length = 0;
};
ScrollPlan planScroll(int w, int h, int direction);

// The 800 x 600 view of `picture` at (x, y) into `view`; whatever lies outside the
// picture is black.
void copyScrollView(Surface& view, const Surface& picture, int x, int y);

// The pan, in three parts around the transition that brings in the start view: the
// start view into the back buffer (what the screen showed kept as the transition's
// start), returning the plan; the pan itself, a step every `periodMs` (late frames are
// dropped, so the pan keeps its speed) until its end, a click or a close; and the end
// view, shown and left in the back buffer.
ScrollPlan startScroll(Surfaces& s, const Surface& picture, int direction);
void panPicture(Host& host, Surfaces& s, SequenceState& run, const Surface& picture,
                const ScrollPlan& plan, int periodMs);
void showScrollEnd(Host& host, Surfaces& s, const Surface& picture, const ScrollPlan& plan);

}  // namespace torvan
