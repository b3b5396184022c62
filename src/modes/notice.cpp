/*
 * Shows a short message over a band of the window by fading a tinted plate in, holding it and
 * fading it out again. ShowNotice copies the window rows under the band into a backing picture,
 * has makeNoticePlate build the plate from it, then repeatedly blends plate and backing with a
 * rising and then falling alpha. Each blend goes to the window and is presented at once. The busy
 * flag and the tool-strip lock are set before the fades and put back after them.
 */
#include "modes/notice.h"

#include <algorithm>

#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

constexpr int kTextPx = 48;
constexpr int kPeriodMs = 20;
constexpr int kStep = 16;  // alpha per period: 16 periods each way
constexpr int kEdgeRows = 8;
constexpr int kInnerAlpha = 160;

// Blends a whole plate-sized picture: out = (x * a + y * (256 - a)) >> 8.
void blendRows(const Surface& x, const Surface& y, Surface& out, int a) {
  // BlendLevel is handed each row as stride / 8 groups, so every row is blended over its whole
  // stride.
  const std::size_t groups = std::size_t(out.stride) / 8;
  for (int r = 0; r < out.height; ++r) BlendLevel(x.row(r), y.row(r), out.row(r), a, groups);
}

void show(Engine& e, const Surface& band) {
  Surface& win = e.surfaces.window;
  copyRect(win, 0, kNoticeTop, band, 0, 0, band.width, band.height);
  e.host.present(win, Rect{0, kNoticeTop, band.width, band.height});
}

// Holds for ms, letting the window handle its messages; the busy flag keeps the story
// and the input out meanwhile.
void hold(Engine& e, int ms) {
  // A negative ms holds for no time at all; the wait goes in slices of at most 10 ms.
  const std::int64_t until = e.host.tickCount() + std::max(ms, 0);
  while (e.host.tickCount() < until) WaitUntil(e.host, std::min(until, e.host.tickCount() + 10));
}

}  // namespace

void makeNoticePlate(Engine& e, const Surface& backing, std::string_view text, Surface& plate) {
  plate = backing;
  Surface tint;
  tint.resize(backing.width, backing.height);
  tint.fill(0x80, 0x40, 0x00);
  const std::size_t groups = std::size_t(plate.stride) / 8;
  for (int r = 0; r < plate.height; ++r) {
    const int fromEdge = std::min(r, plate.height - 1 - r);
    // Edge rows ramp 0, 20, 40 … 140 (row 3 from either edge gets 60/256), then 160 inside.
    const int a = fromEdge < kEdgeRows ? 20 * fromEdge : kInnerAlpha;
    BlendLevel(tint.row(r), plate.row(r), plate.row(r), a, groups);
  }
  const auto sjis = utf8ToSjis(text);
  // Text that cannot be converted draws as an empty line, leaving only the tint.
  const std::string line = sjis ? *sjis : std::string();
  // Text wider than the plate gives a negative x, so it is clipped on both sides.
  const int x = (plate.width - measurePlainText(e.glyphs, line, kTextPx)) / 2;
  drawPlainText(e.glyphs, plate, x + 3, 6, line, kTextPx, Rgb{0, 0, 0});
  drawPlainText(e.glyphs, plate, x, 3, line, kTextPx, Rgb{255, 255, 255});
}

void ShowNotice(Engine& e, std::string_view text, int ms) {
  // The previous value is restored at the end rather than decremented, so a notice shown while
  // already busy leaves busy as it found it.
  const std::int32_t busy = e.run.busy;
  e.run.busy = 1;
  e.run.barLock = true;
  e.applyToolStrip();

  Surface backing, plate, blend;
  backing.resize(Surfaces::kWidth, kNoticeRows);
  copyRect(backing, 0, 0, e.surfaces.window, 0, kNoticeTop, Surfaces::kWidth, kNoticeRows);
  makeNoticePlate(e, backing, text, plate);
  blend = backing;

  FrameClock clock;
  FrameStart(e.host, clock);
  // The step is multiplied by the periods FrameWait reports, so a late frame skips ahead: two
  // periods move a from 32 to 64.
  for (int a = 0; a < 256; a += kStep * FrameWait(e.host, clock, kPeriodMs)) {
    blendRows(plate, backing, blend, a);
    show(e, blend);
  }
  // The loop can stop short of 256, so the full plate is shown once explicitly.
  show(e, plate);
  hold(e, ms);
  FrameStart(e.host, clock);
  // Starts one step below full, since the full plate was just held.
  for (int a = 256 - kStep; a >= 0; a -= kStep * FrameWait(e.host, clock, kPeriodMs)) {
    blendRows(plate, backing, blend, a);
    show(e, blend);
  }
  show(e, backing);

  e.run.barLock = false;
  e.applyToolStrip();
  e.run.busy = busy;
}

}  // namespace torvan
