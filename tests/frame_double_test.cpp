// The quick player's doubling against its rule, written out pixel by pixel here, in
// every kernel set this machine runs, over odd and even sizes.
#include "graphics/frame_double.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel_sets.h"

namespace torvan {
namespace {

// Halves each of the four bytes before adding them, so a sum never carries into the next byte: for
// bytes 0x80 and 0x7F, 64 + 63 gives 0x7F.
std::uint32_t h(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) out |= (((a >> k) & 0xFF) / 2 + ((b >> k) & 0xFF) / 2) << k;
  return out;
}

// The rule as three passes, byte by byte.
Surface32 reference(const Surface32& src) {
  const int w = src.width, hh = src.height;
  Surface32 t;
  t.resize(2 * w, 2 * hh);
  // Pixels the rule never writes keep this mark; with width 1 the row pass writes nothing, so the
  // whole target stays marked.
  t.fill(0xDEADBEEF);
  for (int r = 0; r < hh; ++r) {
    std::uint32_t* row = t.row(2 * r);
    for (int i = 0; i <= w - 2; ++i) {
      row[2 * i] = src.row(r)[i];
      row[2 * i + 1] = h(src.row(r)[i], src.row(r)[i + 1]);
      row[2 * i + 2] = src.row(r)[i + 1];
    }
    // The last two columns repeat column 2w-3: for w = 3 that is h(b, c), which overwrites c at
    // column 4.
    if (w >= 2) row[2 * w - 2] = row[2 * w - 1] = row[2 * w - 3];
  }
  // Odd rows are the half sums of the even rows above and below them.
  for (int i = 0; i <= hh - 2; ++i)
    for (int x = 0; x < 2 * w; ++x) t.row(2 * i + 1)[x] = h(t.row(2 * i)[x], t.row(2 * i + 2)[x]);
  // The last row pair copies the pair before it; for hh = 2, row 2 becomes row 0 and row 3 becomes
  // row 1.
  if (hh >= 2)
    for (int x = 0; x < 2 * w; ++x) {
      t.row(2 * hh - 2)[x] = t.row(2 * hh - 4)[x];
      t.row(2 * hh - 1)[x] = t.row(2 * hh - 3)[x];
    }
  return t;
}

TEST(FrameDouble, ThreePixelRowGivesTheHalfSumsAndRepeatsTheLastOne) {
  Surface32 src;
  src.resize(3, 1);
  const std::uint32_t a = 0x00FF0102, b = 0x00017F80, c = 0x00FEFEFF;
  src.row(0)[0] = a;
  src.row(0)[1] = b;
  src.row(0)[2] = c;
  for (KernelSet set : test::supportedKernelSets()) {
    Surface32 t;
    t.resize(6, 2);
    t.fill(0x12345678);
    doublePicture(src, t, set);
    // Traced through the row pass: a, h(a, b), b, h(b, c), then c is overwritten because the last
    // two columns copy column 3.
    const std::uint32_t want[6] = {a, h(a, b), b, h(b, c), h(b, c), h(b, c)};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(t.row(0)[x], want[x]) << kernelSetName(set) << " " << x;
    // Height 1 has no rows -2 and -1 to copy: the second row keeps what it held.
    EXPECT_EQ(t.row(1)[0], 0x12345678u) << kernelSetName(set);
  }
  EXPECT_EQ(h(0x00FF0102, 0x00017F80), 0x007F3F41u);  // halves truncate before adding
}

TEST(FrameDouble, EveryKernelSetFollowsTheRuleBitForBit) {
  // A fixed seed keeps the random pictures the same on every run, so a failure repeats.
  std::mt19937 rng(5);
  const int sizes[][2] = {{2, 2},  {3, 5},  {4, 4},  {5, 3},   {9, 2},
                          {16, 7}, {17, 9}, {33, 4}, {400, 3}, {1, 4}};
  for (const auto& size : sizes) {
    Surface32 src;
    src.resize(size[0], size[1]);
    for (std::uint32_t& p : src.pixels) p = rng();
    const Surface32 want = reference(src);
    for (KernelSet set : test::supportedKernelSets()) {
      Surface32 t;
      t.resize(2 * size[0], 2 * size[1]);
      t.fill(0xDEADBEEF);
      doublePicture(src, t, set);
      EXPECT_EQ(t.pixels, want.pixels) << kernelSetName(set) << " " << size[0] << "x" << size[1];
    }
  }
}

TEST(FrameDouble, TargetOfTheWrongSizeIsLeftAlone) {
  Surface32 src, t;
  src.resize(4, 4);
  src.fill(1);
  // 8 x 7 is not twice 4 x 4, and all 56 pixels must still hold 9 afterwards.
  t.resize(8, 7);
  t.fill(9);
  doublePicture(src, t);
  EXPECT_EQ(t.pixels, std::vector<std::uint32_t>(56, 9));
}

}  // namespace
}  // namespace torvan
