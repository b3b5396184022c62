// "scroll ": a pan across a picture larger than the screen, one pixel per period, after
// the start view came in through a transition. A click jumps to the end view.
#pragma once

#include <string_view>

namespace torvan {

class Engine;
struct Surface;

// Where the pan starts, which way it moves and how many pixels it runs, for a picture
// of w x h: 0 bottom to top, 1 left to right, 2 top to bottom, 3 right to left; any
// other direction stays at the top-left corner. A picture no larger than the screen in
// that direction gives length 0: the start view alone.
struct ScrollPlan {
  int x0 = 0, y0 = 0;
  int dx = 0, dy = 0;
  int length = 0;
};
ScrollPlan PlanScroll(int w, int h, int direction);

// The 800 x 600 view of `picture` at (x, y) into `view`; whatever lies outside the
// picture is black.
void CopyScrollView(Surface& view, const Surface& picture, int x, int y);

// Loads the picture, shows its start view through `transition` and pans it with a step
// every `periodMs` (late frames are dropped, so the pan keeps its speed). The tool strip
// is locked and GameMode is 7 meanwhile; the back buffer is left holding the end view.
// A picture that no archive holds shows nothing.
void ScrollPicture(Engine& e, std::string_view name, int direction, int periodMs, int transition);

}  // namespace torvan
