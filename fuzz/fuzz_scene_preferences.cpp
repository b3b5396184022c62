// Arbitrary bytes read as the "sys_scene" data scenario: every caption that comes out
// must be valid UTF-8 of a bounded length, and there are always three groups of two
// outcomes whatever the lines, commas and cut Shift-JIS characters are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dialogs/scene_preferences.h"

namespace {

bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void check(const std::string& caption) {
  // 64 Shift-JIS bytes become at most 3 UTF-8 bytes each.
  if (caption.size() > 64 * 3 || !validUtf8(caption)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  std::vector<std::string> faults;
  const ScenePreferenceCaptions c = readScenePreferenceCaptions(std::span(data, size), faults);
  for (int i = 0; i < kScenePreferenceCount; ++i) {
    check(c.groups[std::size_t(i)]);
    for (const std::string& o : c.outcomes[std::size_t(i)]) check(o);
  }
  return 0;
}
