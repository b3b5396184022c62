// Arbitrary bytes read as the "effect" data scenario: the first line names the section
// to look for, the rest is the data. The reader must keep to its 200 entries, give only
// the five kinds and hold durations and window moves inside their ranges.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/effect_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = std::min(all.find('\n'), all.size());
  const std::span<const std::uint8_t> rest(data + std::min(cut + 1, size),
                                           size - std::min(cut + 1, size));
  const EffectSequence s = readEffectSequence(rest, all.substr(0, cut));
  if (s.entries.size() > kMaxEffectEntries || (!s.found && !s.entries.empty())) __builtin_trap();
  for (const EffectEntry& e : s.entries) {
    const int kind = static_cast<int>(e.kind);
    if (kind < 1 || kind > 5 || e.ms < 0 || e.ms > kMaxEffectEntryMs) __builtin_trap();
    if (e.x < -800 || e.x > 800 || e.y < -600 || e.y > 600 || e.level < 0 || e.level > 255)
      __builtin_trap();
  }
  return 0;
}
