#include "frame/sepia_fade.h"

#include "frame/compose.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "graphics/screen_effects.h"
#include "graphics/sequence_state.h"

namespace torvan {

namespace {

constexpr int kSepiaPeriodMs = 20;

bool sameSize(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.stride == b.stride;
}

}  // namespace

void SepiaFade(const FrameRoom& f) {
  SequenceState& run = f.run;
  Host& host = f.text.host;
  const std::int32_t savedBusy = run.busy;
  run.busy = 1;
  Surfaces& s = f.text.surfaces;
  // The fade starts from what the window shows. The previous surface still holds the
  // picture from before the last scene change, and fading from that would flash an old
  // scene back for a moment.
  s.previous = s.window;
  sepiaTone(s.scene);
  s.screen = s.scene;
  // In the full-screen style the page belongs to the darkened scene this replaces, so
  // only the windowed style gets its window and text back on top.
  if (!f.text.style.fullScreen) composeWindowLayer(f);
  drawOverlays(f.text.overlays, s.screen);

  if (sameSize(s.screen, s.previous) && sameSize(s.screen, s.work)) {
    const std::size_t groups = static_cast<std::size_t>(s.screen.stride) / 8;
    FrameClock clock;
    FrameStart(host, clock);
    for (int a = 48; a < 256 && !run.quit;) {
      for (int y = 0; y < s.screen.height; ++y)
        BlendLevel(s.screen.row(y), s.previous.row(y), s.work.row(y), a, groups);
      showSurface(host, s, s.work);
      a += 8 * FrameWait(host, clock, kSepiaPeriodMs);
    }
  }
  showSurface(host, s, s.screen);
  run.busy = savedBusy;
}

}  // namespace torvan
