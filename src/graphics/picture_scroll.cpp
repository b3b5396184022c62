#include "graphics/picture_scroll.h"

#include <algorithm>

#include "base/host.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

constexpr int kViewW = Surfaces::kWidth;
constexpr int kViewH = Surfaces::kHeight;

}  // namespace

ScrollPlan planScroll(int w, int h, int direction) {
  switch (direction) {
    case 0:
      return {0, h - kViewH, 0, -1, h - kViewH};
    case 1:
      return {0, 0, 1, 0, w - kViewW};
    case 2:
      return {0, 0, 0, 1, h - kViewH};
    case 3:
      return {w - kViewW, 0, -1, 0, w - kViewW};
    default:
      return {};
  }
}

void copyScrollView(Surface& view, const Surface& picture, int x, int y) {
  const bool inside =
      x >= 0 && y >= 0 && x + view.width <= picture.width && y + view.height <= picture.height;
  if (!inside) view.fill(0, 0, 0);
  copyRect(view, 0, 0, picture, x, y, view.width, view.height);
}

ScrollPlan startScroll(Surfaces& s, const Surface& picture, int direction) {
  ScrollPlan plan = planScroll(picture.width, picture.height, direction);
  // A picture no larger than the screen that way has nothing to pan, and its end view
  // is its start view (a negative length would land the end view elsewhere).
  plan.length = std::max(plan.length, 0);
  s.previous = s.screen;
  copyScrollView(s.screen, picture, plan.x0, plan.y0);
  return plan;
}

void panPicture(Host& host, Surfaces& s, SequenceState& run, const Surface& picture,
                const ScrollPlan& plan, int periodMs) {
  FrameClock clock;
  FrameStart(host, clock);
  run.busy = 1;
  run.cutAllowed = 1;
  run.cutRequest = 0;
  for (int i = 0; i < plan.length;) {
    copyScrollView(s.window, picture, plan.x0 + i * plan.dx, plan.y0 + i * plan.dy);
    presentWindow(host, s);
    host.pumpEvents();
    if (run.cutRequest != 0 || run.closed) break;
    i += FrameWait(host, clock, periodMs);
  }
  // The cut request stays for the next "gra " to serve (a close asked meanwhile).
  run.busy = 0;
  run.cutAllowed = 0;
}

void showScrollEnd(Host& host, Surfaces& s, const Surface& picture, const ScrollPlan& plan) {
  copyScrollView(s.screen, picture, plan.x0 + plan.length * plan.dx,
                 plan.y0 + plan.length * plan.dy);
  showSurface(host, s, s.screen);
}

}  // namespace torvan
