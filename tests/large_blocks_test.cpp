#include "base/large_blocks.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace torvan {
namespace {

// Whether a block of `size`, allocated again after one of its size was freed, is still
// a mapping of its own: glibc's default would have raised its threshold past it.
bool mappedAgainAfterFree(std::size_t size) {
  // Written to, so that the compiler keeps each allocation.
  auto* volatile first = static_cast<volatile char*>(std::malloc(size));
  if (!first) return false;
  first[0] = 1;
  std::free(const_cast<char*>(first));
  const std::size_t before = mallinfo2().hblkhd;
  auto* volatile again = static_cast<volatile char*>(std::malloc(size));
  if (!again) return false;
  again[0] = 1;
  const bool mapped = mallinfo2().hblkhd >= before + size;
  std::free(const_cast<char*>(again));
  return mapped;
}

// The check itself, run by the test below in a fresh process of this program: a process
// that has run other tests may hold free heap blocks large enough to serve any size.
TEST(LargeBlocks, ProbeInAFreshProcess) {
  if (!std::getenv("TORVAN_LARGE_BLOCKS_PROBE")) GTEST_SKIP() << "run by StayMappedAfterOneIsFreed";
  keepLargeBlocksMapped();
  EXPECT_TRUE(mappedAgainAfterFree(800 * 600 * 3));
  EXPECT_TRUE(mappedAgainAfterFree(std::size_t(24) << 20));
}

// A freed block must not move the next ones onto the heap, where freed blocks stay
// resident (the player makes the setting first thing in main).
TEST(LargeBlocks, StayMappedAfterOneIsFreed) {
  std::string exe(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  ASSERT_GT(n, 0);
  exe.resize(std::size_t(n));
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TORVAN_LARGE_BLOCKS_PROBE", "1", 1);
    execl(exe.c_str(), exe.c_str(), "--gtest_filter=LargeBlocks.ProbeInAFreshProcess",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace torvan
