// The quick movie player's doubling: a W x H picture becomes 2W x 2H, every new pixel
// the half-sum of its neighbours, h(a, b) = (a >> 1) + (b >> 1) taken byte by byte
// (each byte halved and truncated before adding, so nothing carries between bytes).
//
//   row 2r        source row r spread out: pixel 2i = source i, 2i + 1 = h(i, i + 1);
//                 its last two pixels both repeat pixel 2W - 3
//   row 2r + 1    h(row 2r, row 2r + 2)
//   rows 2H - 2 and 2H - 1 repeat rows 2H - 4 and 2H - 3
//
// The last source row and column therefore only show through the half-sums. A source
// one pixel wide or high has no pixel or row to repeat there, and those copies are left
// out (that part of the target keeps what it held).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/surface32.h"
#include "graphics/blend.h"

namespace torvan {

inline std::uint32_t halfSum(std::uint32_t a, std::uint32_t b) {
  return ((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu);
}

struct DoubleKernels {
  // Spreads one source row of w pixels (w >= 2) into pixels 0 .. 2w - 2 of out: the
  // source pixels at even places, half-sums between them.
  void (*spreadRow)(const std::uint32_t* src, std::uint32_t* out, int w);
  // out[i] = h(a[i], b[i]) for n pixels.
  void (*halfSums)(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                   std::size_t n);
  KernelSet set;
};

// The kernels of a set (see graphics/blend.h); Best and unsupported sets give the best
// supported one.
const DoubleKernels& doubleKernels(KernelSet set);

// Doubles src into dst, which must be 2W x 2H. The results are the same bit for bit
// whichever kernel set runs.
void doublePicture(const Surface32& src, Surface32& dst, KernelSet set = KernelSet::Best);

}  // namespace torvan
