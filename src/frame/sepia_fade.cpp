#include "frame/sepia_fade.h"

#include "core/engine.h"
#include "frame/compose.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "graphics/screen_effects.h"

namespace torvan {

namespace {

constexpr int kSepiaPeriodMs = 20;

bool sameSize(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.stride == b.stride;
}

}  // namespace

void SepiaFade(Engine& e) {
  const std::int32_t savedBusy = e.run.busy;
  e.run.busy = 1;
  Surfaces& s = e.surfaces;
  // The fade starts from what the window shows. The previous surface still holds the
  // picture from before the last scene change, and fading from that would flash an old
  // scene back for a moment.
  s.previous = s.window;
  SepiaTone(s.scene);
  s.screen = s.scene;
  // In the full-screen style the page belongs to the darkened scene this replaces, so
  // only the windowed style gets its window and text back on top.
  if (e.vars.sys[sys::kFullScreenText] == 0) ComposeWindowLayer(e);
  DrawOverlays(e);

  if (sameSize(s.screen, s.previous) && sameSize(s.screen, s.work)) {
    const std::size_t groups = static_cast<std::size_t>(s.screen.stride) / 8;
    FrameClock clock;
    FrameStart(e.host, clock);
    for (int a = 48; a < 256 && !e.run.quit;) {
      for (int y = 0; y < s.screen.height; ++y)
        BlendLevel(s.screen.row(y), s.previous.row(y), s.work.row(y), a, groups);
      ShowSurface(e.host, s, s.work);
      a += 8 * FrameWait(e.host, clock, kSepiaPeriodMs);
    }
  }
  ShowSurface(e.host, s, s.screen);
  e.run.busy = savedBusy;
}

}  // namespace torvan
