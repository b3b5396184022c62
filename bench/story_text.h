// The read story the skipping benchmarks go through: blocks of two lines of text with a
// page wait, a variable bumped and tested on each, and a jump with an assignment every
// eighth block, as scenario bytes up to `limit`.
#pragma once

#include <cstddef>
#include <string>

#include "base/sjis.h"
#include "scenario_game.h"

namespace torvan::test {

// assigned: the expression the jump's block assigns to V002 ("1", or "R100" to draw a
// random number as well).
inline Bytes storyText(std::size_t limit, const std::string& assigned) {
  std::string text;
  for (int block = 0;; ++block) {
    const std::string n = std::to_string(block);
    std::string utf8 = "　春の終わり、町外れの坂道を上っていた。[?V001]\n!V001=V001+1;F010=1\n";
    utf8 += "*if (V001<0) NOWHERE\n";
    if (block % 8 == 0) utf8 += "*go L" + n + "\n!V002=" + assigned + "\n:L" + n + "\n";
    utf8 += "　振り返ると、遠くに海が光って見える。\n\\\n";
    auto sjis = utf8ToSjis(utf8);
    if (!sjis || text.size() + sjis->size() > limit) break;
    text += *sjis;
  }
  return scenarioBytes(text);
}

}  // namespace torvan::test
