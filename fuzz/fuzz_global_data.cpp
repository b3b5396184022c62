// Arbitrary bytes as "save0.dat" and as "kaiso.dat": merged and read as far as they go,
// never a crash, and the merge only ever adds flags.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "save/global_data.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvan::ByteSpan in(data, size);
  static torvan::Variables vars;
  vars = torvan::Variables{};
  vars.evr.set(1, true);
  torvan::mergeGlobalFlags(in, vars);
  if (!vars.evr.get(1)) std::abort();
  const torvan::Bytes image = torvan::globalFlagsImage(vars);
  if (image.size() != torvan::kGlobalFlagsFileBytes) std::abort();
  for (std::size_t i = 0; i < image.size() && i < size; ++i)
    if ((image[i] & data[i]) != data[i]) std::abort();

  torvan::Playlists lists;
  torvan::readPlaylists(in, lists);
  for (const auto& name : lists.names)
    if (std::memchr(name.data(), 0, name.size()) == nullptr) std::abort();
  if (torvan::playlistsImage(lists).size() != torvan::Playlists::kFileBytes) std::abort();
  return 0;
}
