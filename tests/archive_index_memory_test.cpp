#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"

namespace torvan {
namespace {

// Bytes the index of a voice archive of `entries` short names holds, or 0 on failure.
std::size_t indexBytes(int entries) {
  std::vector<ArchiveSource> sources;
  for (int i = 0; i < entries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "V%05d", i);
    sources.push_back({name, Bytes{std::uint8_t(i)}});
  }
  auto file = buildArchive(sources, ArchiveLayout::General);
  if (!file) return 0;
  auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
  const std::size_t before = inUse();
  ArchiveIndex index = parseArchiveIndex(*file, ArchiveLayout::General, "qz_ogg1.tvn");
  const std::size_t held = inUse() - before;
  if (index.names.size() != std::size_t(entries) || FindEntry(index, "v12345") != 12345) return 0;
  return held;
}

// A voice archive of a large title: tens of thousands of short names. The index costs
// each entry its name and place and a few bytes more, not objects of its own. Measured
// in a child, so that what it allocates leaves the heap of the other tests as it was.
TEST(ArchiveIndexMemory, AnEntryCostsItsNameAndPlace) {
  constexpr int kEntries = 20000;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::size_t held = indexBytes(kEntries);
    std::fprintf(stderr, "%zu bytes an entry\n", held / kEntries);
    // Six bytes of name, eight of place; 32 bytes an entry leaves room for the rest.
    _exit(held > 0 && held < std::size_t(kEntries) * 32 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace torvan
