// The tone kernels against their scalar formulas: sepia and grey over every colour a
// pixel can have, the reverse and the turn over row widths that end in every tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/tone_kernels.h"
#include "kernel_sets.h"

namespace torvan {
namespace {

TEST(ToneKernels, SepiaAndGreyMatchTheirFormulasForEveryColour) {
  // All 2^24 colours, one pixel each, in rows of an odd width so that every row ends in
  // a tail of a different length.
  constexpr std::size_t kPixels = 1u << 24, kRow = 1021;
  std::vector<std::uint8_t> all(kPixels * 3);
  for (std::size_t i = 0; i < kPixels; ++i) {
    all[3 * i] = std::uint8_t(i);
    all[3 * i + 1] = std::uint8_t(i >> 8);
    all[3 * i + 2] = std::uint8_t(i >> 16);
  }
  for (bool sepia : {true, false}) {
    std::vector<std::uint8_t> want(all.size());
    for (std::size_t i = 0; i < kPixels; ++i) {
      const int a = (all[3 * i] + all[3 * i + 1] + all[3 * i + 2]) / 3;
      want[3 * i] = std::uint8_t(sepia ? a >> 2 : a);
      want[3 * i + 1] = std::uint8_t(sepia ? (3 * a) >> 2 : a);
      want[3 * i + 2] = std::uint8_t(a);
    }
    for (KernelSet set : test::supportedKernelSets()) {
      const ToneKernels& k = toneKernels(set);
      std::vector<std::uint8_t> p = all;
      for (std::size_t x = 0; x < kPixels; x += kRow)
        (sepia ? k.sepia : k.grey)(p.data() + 3 * x, std::min(kRow, kPixels - x));
      if (p == want) continue;
      const std::size_t i =
          std::size_t(std::mismatch(p.begin(), p.end(), want.begin()).first - p.begin());
      ADD_FAILURE() << kernelSetName(set) << (sepia ? " sepia" : " grey") << ": colour " << i / 3
                    << " byte " << i % 3 << " is " << int(p[i]) << ", not " << int(want[i]);
    }
  }
}

TEST(ToneKernels, ReverseAndTurnMoveEveryPixelAndNothingElse) {
  for (KernelSet set : test::supportedKernelSets()) {
    const ToneKernels& k = toneKernels(set);
    for (std::size_t w = 1; w <= 40; ++w) {
      // Guard bytes on both sides catch a store or a load outside the row.
      std::vector<std::uint8_t> src(3 * w + 2), dst(3 * w + 2, 0xEE);
      for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 37 + 11);
      k.reverse(src.data() + 1, dst.data() + 1, w);
      EXPECT_EQ(dst.front(), 0xEE) << w;
      EXPECT_EQ(dst.back(), 0xEE) << w;
      for (std::size_t i = 0; i < w; ++i)
        ASSERT_EQ(std::memcmp(&dst[1 + 3 * i], &src[1 + 3 * (w - 1 - i)], 3), 0)
            << kernelSetName(set) << " width " << w << " pixel " << i;
    }
  }
  // The turn, with an odd height so that the middle row turns on its own.
  for (auto [w, h] : {std::pair{800, 600}, {13, 7}, {1, 1}}) {
    Surface s;
    s.resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) s.row(y)[x] = std::uint8_t(x * 7 + y * 13);
    const Surface before = s;
    turnHalfway(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(std::memcmp(s.row(y) + 3 * x, before.row(h - 1 - y) + 3 * (w - 1 - x), 3), 0)
            << w << "x" << h << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace torvan
