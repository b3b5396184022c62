// The whole-picture tones of the scene and the screen effects: sepia, grey and the turn
// by 180 degrees. They move bytes between the three colours of a pixel or between
// pixels, so they have kernels of their own beside the per-byte blends; every set gives
// exactly the scalar result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/surface.h"
#include "graphics/blend.h"

namespace torvan {

struct ToneKernels {
  // Per pixel a = (B + G + R) / 3; then B = a >> 2, G = (3 * a) >> 2, R = a.
  void (*sepia)(std::uint8_t* row, std::size_t pixels);
  // Per pixel B = G = R = (B + G + R) / 3.
  void (*grey)(std::uint8_t* row, std::size_t pixels);
  // dst pixel i = src pixel (pixels - 1 - i); the rows do not overlap.
  void (*reverse)(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);
  KernelSet set;
};

// The table of a set (Best and unsupported sets give the best supported one). Without
// byte shuffles (the SSE2 set) the tones run the scalar code.
const ToneKernels& toneKernels(KernelSet set);

void sepiaPixels(Surface& s);
void greyPixels(Surface& s);
// Pixel (x, y) changes place with pixel (w - 1 - x, h - 1 - y).
void turnHalfway(Surface& s);

}  // namespace torvan
