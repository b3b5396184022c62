#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"

namespace torvan {
namespace {

// A voice archive of a large title: tens of thousands of short names. The index costs
// each entry its name and place and a few bytes more, not objects of its own.
TEST(ArchiveIndexMemory, AnEntryCostsItsNameAndPlace) {
  constexpr int kEntries = 20000;
  std::vector<ArchiveSource> sources;
  for (int i = 0; i < kEntries; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "V%05d", i);
    sources.push_back({name, Bytes{std::uint8_t(i)}});
  }
  auto file = buildArchive(sources, ArchiveLayout::General);
  ASSERT_TRUE(file);
  auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
  const std::size_t before = inUse();
  ArchiveIndex index = parseArchiveIndex(*file, ArchiveLayout::General, "qz_ogg1.tvn");
  const std::size_t held = inUse() - before;
  ASSERT_EQ(index.names.size(), std::size_t(kEntries));
  EXPECT_EQ(findEntry(index, "v12345"), 12345);
  // Six bytes of name, eight of place; 32 bytes an entry leaves room for the rest.
  EXPECT_LT(held, std::size_t(kEntries) * 32) << held / kEntries << " bytes an entry";
}

}  // namespace
}  // namespace torvan
