#include "base/large_blocks.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>

namespace torvan {
namespace {

// A surface-sized block freed must not move the next ones onto the heap, where freed
// blocks stay resident: each stays a mapping of its own.
TEST(LargeBlocks, StayMappedAfterOneIsFreed) {
  KeepLargeBlocksMapped();
  constexpr std::size_t kSurface = 800 * 600 * 3;
  void* first = std::calloc(1, kSurface);
  ASSERT_NE(first, nullptr);
  std::free(first);
  const std::size_t mappedBefore = mallinfo2().hblkhd;
  void* second = std::calloc(1, kSurface);
  ASSERT_NE(second, nullptr);
  EXPECT_GE(mallinfo2().hblkhd, mappedBefore + kSurface);
  std::free(second);
  EXPECT_LT(mallinfo2().hblkhd, mappedBefore + kSurface);
}

}  // namespace
}  // namespace torvan
