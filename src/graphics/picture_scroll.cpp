#include "graphics/picture_scroll.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "graphics/frame_clock.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "graphics/transition.h"

namespace torvan {

namespace {

constexpr int kViewW = Surfaces::kWidth;
constexpr int kViewH = Surfaces::kHeight;

}  // namespace

ScrollPlan PlanScroll(int w, int h, int direction) {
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

void CopyScrollView(Surface& view, const Surface& picture, int x, int y) {
  const bool inside =
      x >= 0 && y >= 0 && x + view.width <= picture.width && y + view.height <= picture.height;
  if (!inside) view.fill(0, 0, 0);
  copyRect(view, 0, 0, picture, x, y, view.width, view.height);
}

void ScrollPicture(Engine& e, std::string_view name, int direction, int periodMs, int transition) {
  Surface picture;
  if (!LoadScriptPicture(e, name, picture, kScrollPictureLimit)) return;
  e.run.gameMode = kScreenEffect;
  e.applyToolStrip();

  ScrollPlan plan = PlanScroll(picture.width, picture.height, direction);
  // A picture no larger than the screen that way has nothing to pan, and its end view
  // is its start view (a negative length would land the end view elsewhere).
  plan.length = std::max(plan.length, 0);
  Surfaces& s = e.surfaces;
  s.previous = s.screen;
  CopyScrollView(s.screen, picture, plan.x0, plan.y0);
  RunTransition(e, transition);

  FrameClock clock;
  FrameStart(e.host, clock);
  e.run.busy = 1;
  e.run.cutAllowed = 1;
  e.run.cutRequest = 0;
  for (int i = 0; i < plan.length;) {
    CopyScrollView(s.window, picture, plan.x0 + i * plan.dx, plan.y0 + i * plan.dy);
    PresentWindow(e);
    e.host.pumpEvents();
    if (e.run.cutRequest != 0 || e.closed()) break;
    i += FrameWait(e.host, clock, periodMs);
  }
  // The cut request stays for the next "gra " to serve (a close asked meanwhile).
  e.run.busy = 0;
  e.run.cutAllowed = 0;
  e.run.gameMode = kStory;
  CopyScrollView(s.screen, picture, plan.x0 + plan.length * plan.dx,
                 plan.y0 + plan.length * plan.dy);
  ShowSurface(e, s.screen);
  e.applyToolStrip();
}

}  // namespace torvan
