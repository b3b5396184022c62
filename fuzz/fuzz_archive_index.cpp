// Archive indexes from arbitrary bytes, in both layouts: parsing must never read out
// of bounds or allocate beyond the input, every entry must lie inside the input or be
// refused on its own, and every entry with a whole name must be findable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/archive_index.h"
#include "fuzz_check.h"

namespace {

void exercise(torvan::ByteSpan data, torvan::ArchiveLayout layout) {
  using namespace torvan;
  auto parsed = tryParseArchiveIndex(data, layout, "fuzz.tvn", true);
  if (!parsed) return;
  const ArchiveIndex& index = *parsed;
  const std::size_t n = index.names.size();
  check(index.n >= 0 && std::size_t(index.n) == n);
  check(index.offsets.size() == n && index.sizes.size() == n && index.storedNames.size() == n);
  for (std::size_t i = 0; i < n; ++i) {
    check(index.offsets[i] >= 0 && index.sizes[i] >= 0);
    check(std::uint64_t(index.offsets[i]) + std::uint64_t(index.sizes[i]) <= data.size());
    check(index.names[i] == upperAscii(index.storedNames[i]));
    const auto at = static_cast<std::int32_t>(i);
    const bool refused = index.refused.contains(at);
    check(!refused || (index.offsets[i] == 0 && index.sizes[i] == 0 && !checkEntry(index, at)));
    check(refused || checkEntry(index, at));
    // A name that fills its whole field had no NUL: it is never found.
    const bool whole = index.storedNames[i].size() < std::size_t(index.l);
    check(whole || refused);
    // The first entry of a name wins, whatever case it is asked for in.
    std::int32_t found = FindEntry(index, index.storedNames[i]);
    if (whole)
      check(found >= 0 && std::size_t(found) <= i &&
            index.names[std::size_t(found)] == index.names[i]);
    else
      check(found != at);
  }
  check(index.refused.size() <= n);
  FindEntry(index, std::string(reinterpret_cast<const char*>(data.data()),
                               data.size() < 24 ? data.size() : 24));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvan::ByteSpan bytes(data, size);
  exercise(bytes, torvan::ArchiveLayout::Script);
  exercise(bytes, torvan::ArchiveLayout::General);
  // The warning path as the engine uses it; it must give an empty index, never a crash.
  // An index that parses in one layout is read in that one, as the engine names its
  // archives by layout; anything else goes through either.
  using torvan::ArchiveLayout;
  ArchiveLayout layout = size % 2 ? ArchiveLayout::Script : ArchiveLayout::General;
  if (torvan::tryParseArchiveIndex(bytes, ArchiveLayout::Script, "fuzz.tvn", true))
    layout = ArchiveLayout::Script;
  else if (torvan::tryParseArchiveIndex(bytes, ArchiveLayout::General, "fuzz.tvn", true))
    layout = ArchiveLayout::General;
  torvan::ArchiveIndex index = torvan::parseArchiveIndex(bytes, layout, "fuzz.tvn");
  check(index.names.size() == index.offsets.size());
  return 0;
}
