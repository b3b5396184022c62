// Arbitrary bytes read as a "roll " script: the reader, then every text block drawn the
// way "PUT" draws it, into the rectangle the last "WIN" before it asked for and with the
// alignment of the last "CENTER", must stay inside the text image.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/surface.h"
#include "modes/ending_roll.h"
#include "process_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const std::vector<RollLine> lines = readRollScript(std::span(data, size));
  Rect rect = kDefaultRollRect;
  RollTextStyle style;
  std::vector<std::string> block;
  bool blockOpen = false;
  Surface image;
  int puts = 0;
  for (const RollLine& line : lines) {
    if (line.word == RollWord::Text) {
      if (!blockOpen) block.clear();
      blockOpen = true;
      block.push_back(line.text);
      continue;
    }
    blockOpen = false;
    if (line.word == RollWord::Win) {
      const auto v = parseNumberList<4>(line.text, {0, 0, 0, 0});
      if (const auto r = rollTextRect(v[0], v[1], v[2], v[3])) rect = *r;
      if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > 800 ||
          rect.y + rect.h > 600)
        __builtin_trap();
    } else if (line.word == RollWord::Center) {
      style = readCenterLetters(line.text);
    } else if (line.word == RollWord::Put && puts++ < 4) {
      image.resize(rect.w, rect.h);
      drawRollText(minchoFont(), image, block, style);
    }
  }
  return 0;
}
