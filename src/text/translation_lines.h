// The lines of a scenario a reader sees, found by reading the scenario as the
// interpreter classifies its lines: text lines, speaker lines, the items of a "select"
// and chapter titles. The translation tools extract and check them by this list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace torvan {

enum class VisibleKind { Text, Speaker, Choice, Title };

struct VisibleLine {
  VisibleKind kind = VisibleKind::Text;
  std::int32_t offset = 0;  // where the line starts in the scenario
  std::string text;         // Shift-JIS: the line's text (a choice without its condition)
  int page = 0;             // text lines between two page waits share a page
};

// In scenario order. Speaker lines naming a string variable (＄ and a digit) are left
// out: the player's name is not the script's to translate.
std::vector<VisibleLine> visibleLines(ByteSpan scenario);

// Scenarios that are data for a screen, not story: the click maps, the selection tree,
// the viewer, the scene lists, the rolls (lower-case names). `scenarios` are all of the
// game's, for the credit rolls the story names ("roll NAME").
std::vector<std::string> dataScenarioNames(const std::vector<ByteSpan>& scenarios);

// The text of a choice line after "{", without its "(...)" condition.
std::string choiceDisplayText(std::string_view afterBrace);

}  // namespace torvan
