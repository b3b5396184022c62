// Arbitrary bytes read as the "sroll" data scenario: the reader, the strip drawn from
// its lines and the window's view of it at the start, the middle, the end and past both
// ends must stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/surface.h"
#include "modes/scroll_roll.h"
#include "process_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const ScrollRollText text = readScrollRoll(std::span(data, size));
  if (text.lines.size() > kMaxScrollRollLines) __builtin_trap();
  const ScrollStrip strip = buildScrollStrip(gothicFont(), text.lines);
  static Surface* screen = [] {
    auto* s = new Surface;
    s->resize(800, 600);
    return s;
  }();
  const int end = scrollRollEnd(text.lines.size());
  for (int y : {-600, 0, end / 2, end, end + 600}) drawScrollRollView(strip, y, *screen);
  return 0;
}
