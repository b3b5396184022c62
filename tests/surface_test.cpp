// Surfaces made at start-up, and spent ones, give their memory back until drawn: they must
// still read as black, keep what is drawn on them, and leave the memory around them alone.
#include "base/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace torvan {
namespace {

TEST(Surface, AnUntouchedOrReleasedSurfaceReadsBlackAndKeepsWhatIsDrawn) {
  // Odd sizes put the buffer's ends inside pages that also hold other allocations.
  for (auto [w, h] : {std::pair{800, 600}, std::pair{333, 77}, std::pair{1, 1}}) {
    std::vector<std::vector<std::uint8_t>> neighbours;
    Surface s;
    s.resize(w, h);
    s.fill(9, 9, 9);
    for (int i = 0; i < 8; ++i) neighbours.emplace_back(std::size_t(1000 + i * 97), 0x5A);
    s.resizeUntouched(w, h);
    EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](auto b) { return b == 0; }))
        << w << "x" << h;
    s.fill(1, 2, 3);
    EXPECT_EQ(s.row(h - 1)[(w - 1) * 3 + 2], 3);
    // Released after drawing (a transition's spent work surface): black again to its
    // first and last byte, which share pages with the neighbours, and the same size.
    s.releasePixels();
    EXPECT_EQ(s.width, w);
    EXPECT_EQ(s.pixels.size(), std::size_t(s.stride) * std::size_t(h));
    EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(), [](auto b) { return b == 0; }))
        << w << "x" << h << " released";
    for (const auto& n : neighbours)
      EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](auto b) { return b == 0x5A; }));
  }
}

}  // namespace
}  // namespace torvan
