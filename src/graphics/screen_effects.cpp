/*
 * Runs the timed screen effects. Each one draws into a surface of Surfaces and shows it with
 * showSurface or setPictureOffset, pacing itself with WaitUntil or a FrameClock. While it runs, a
 * BusyScope holds the busy flag and each loop tests run.quit between steps. The flash keeps the
 * picture in work, the band tones the screen surface through darkenOutsideRows, and the shake
 * takes its offsets from shakeStep and puts the picture back at 0, 0 when it ends.
 */
#include "graphics/screen_effects.h"

#include <algorithm>
#include <string>

#include "base/host.h"
#include "base/log.h"
#include "base/random.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "graphics/surfaces.h"
#include "graphics/tone_kernels.h"

namespace torvan {

namespace {

// Seven flashes of 20 ms white and 20 ms picture make the whole flash about 280 ms.
constexpr int kFlashCount = 7;
constexpr int kFlashHalfMs = 20;
// Beyond these a shake moves the picture off any screen or takes minutes; the clamps
// keep the longest possible shake under half a minute.
constexpr int kMaxShakeAmplitude = 200;
constexpr int kMaxShakeStepMs = 250;

}  // namespace

void whiteFlash(Host& host, Surfaces& s, SequenceState& run) {
  BusyScope busy(run);
  // The picture is saved before the window is painted white; every second half of a flash shows it
  // again from work.
  s.work = s.window;
  for (int i = 0; i < kFlashCount && !run.quit; ++i) {
    s.window.fill(255, 255, 255);
    showSurface(host, s, s.window);
    WaitUntil(host, host.tickCount() + kFlashHalfMs);
    showSurface(host, s, s.work);
    WaitUntil(host, host.tickCount() + kFlashHalfMs);
  }
  // A close in the middle must not leave the window white.
  if (run.quit) showSurface(host, s, s.work);
}

void darkenOutsideRows(Surface& s, int top, int bottom, int level) {
  top = std::clamp(top, 0, s.height);
  bottom = std::clamp(bottom, 0, s.height);
  // An inverted band such as top 300, bottom 100 becomes 300..300, which is empty, so every row is
  // darkened.
  if (bottom < top) bottom = top;
  level = std::max(level, 0);
  const std::size_t rowBytes = static_cast<std::size_t>(s.width) * 3;
  for (int y = 0; y < s.height; ++y) {
    if (y >= top && y < bottom) continue;
    std::uint8_t* p = s.row(y);
    for (std::size_t i = 0; i < rowBytes; ++i)
      p[i] = static_cast<std::uint8_t>(std::min(255, (p[i] * level) >> 4));
  }
}

void darkenBand(Host& host, Surfaces& s, int top, int bottom, int level) {
  darkenOutsideRows(s.screen, top, bottom, level);
  showSurface(host, s, s.screen);
}

void sepiaTone(Surface& s) {
  sepiaPixels(s);
}

ShakeOffset shakeStep(int type, int p, Random& rng) {
  // The shake steps p by 2, so bit 1 flips each step: 5, 3, 1 become -5, 3, -1, and the picture
  // swings back and forth.
  const int signedP = (p & 2) ? p : -p;
  switch (type) {
    case 0:
      return {0, signedP};
    case 1:
      return {signedP, 0};
    case 2: {
      static constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
      const auto* d = kDirections[rng.below(8)];
      return {d[0] * p, d[1] * p};
    }
    default:
      return {};
  }
}

void shakeWindow(Host& host, Surfaces& s, SequenceState& run, Random& rng, int type, int amplitude,
                 int stepMs) {
  if (amplitude > kMaxShakeAmplitude || stepMs > kMaxShakeStepMs || stepMs < 1)
    warn("shake: amplitude " + std::to_string(amplitude) + " and step " + std::to_string(stepMs) +
         " ms kept within " + std::to_string(kMaxShakeAmplitude) + " and 1.." +
         std::to_string(kMaxShakeStepMs) + " ms");
  amplitude = std::min(amplitude, kMaxShakeAmplitude);
  stepMs = std::clamp(stepMs, 1, kMaxShakeStepMs);

  BusyScope busy(run);
  FrameClock clock;
  FrameStart(host, clock);
  for (int p = amplitude; p >= 1 && !run.quit;) {
    const ShakeOffset o = shakeStep(type, p, rng);
    if (type >= 0 && type <= 2) setPictureOffset(host, s, o.dx, o.dy);
    // Elapsed frames reduce p by 2 each, so a late frame shortens the shake instead of stretching
    // it. The worst case, 200 at 250 ms, ends after 100 steps, or 25 s.
    p -= 2 * FrameWait(host, clock, stepMs);
  }
  // This runs even after a quit, so the picture is never left displaced.
  setPictureOffset(host, s, 0, 0);
}

}  // namespace torvan
