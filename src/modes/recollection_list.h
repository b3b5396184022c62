// The recollection list: which scenes the recollection screen offers, read once at
// start-up from the data scenario "sys_flashbak".
//
// "sys_flashbak": Shift-JIS lines, each ended by a 0 byte. Single-byte letters are
// upper-cased and empty lines are skipped; reading stops at a line ":END". Every other
// line is kept and numbered from 0 in the order read; that number is what the unlock
// flags of "save0.dat" and the playlists of "kaiso.dat" store, so a line that cannot be
// used still keeps its place.
//   :LABEL           a category: ":VAL<sub>_<row>", ":FRE<sub>", ":SQU<sub>", ":FEN_1",
//                    ":ETC_1" (numbers from 1)
//   *HEADING         a group heading; the scenes below it up to the next heading or
//                    label belong to it
//   TEXT,SCENARIO    a scene: the text shown in the list and the scenario it replays
//                    (played as "k_" SCENARIO)
// At most kMaxRecollectionLines lines are kept (the unlock flags hold 2000); text is
// cut to kRecollectionTextBytes bytes and scenario names to kRecollectionNameBytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace torvan {

inline constexpr std::size_t kMaxRecollectionLines = 2000;
inline constexpr std::size_t kRecollectionTextBytes = 64;
// The scene is played as "k_" + name, and that must fit a 30-byte scenario name field
// with its NUL.
inline constexpr std::size_t kRecollectionNameBytes = 27;

struct RecollectionList {
  // Parallel by line number: the label or heading line as written, or the scene's text;
  // and the scene's scenario name (upper-cased), empty for labels, headings and scene
  // lines that name none.
  std::vector<std::string> display;
  std::vector<std::string> scenario;

  int size() const { return static_cast<int>(display.size()); }
  bool isLabel(int line) const { return kindAt(line) == ':'; }
  bool isHeading(int line) const { return kindAt(line) == '*'; }
  // A scene that can be played: a scene line naming a scenario.
  bool isScene(int line) const {
    return line >= 0 && line < size() && !scenario[static_cast<std::size_t>(line)].empty();
  }
  // The line of the label (":VAL1_1"), or -1.
  int findLabel(std::string_view label) const;
  // The lines whose scene replays `name` (compared upper-cased).
  const std::vector<int>* linesOf(std::string_view name) const;
  // The group heading a line belongs to, or -1: the nearest heading above it inside its
  // category.
  int headingOf(int line) const;

  std::unordered_map<std::string, std::vector<int>> byScenario;

 private:
  char kindAt(int line) const {
    if (line < 0 || line >= size()) return 0;
    const std::string& d = display[static_cast<std::size_t>(line)];
    return scenario[static_cast<std::size_t>(line)].empty() && !d.empty() ? d[0] : 0;
  }
};

struct RecollectionListRead {
  RecollectionList list;
  std::vector<std::string> faults;  // "line N: ..." (N counts every line from 1), UTF-8
};

RecollectionListRead readRecollectionList(std::span<const std::uint8_t> data);

// A scenario was loaded by name: every scene line that replays it is unlocked, and so is
// the heading of its group. Returns true when a flag was newly set.
template <class Flags>
bool unlockRecollection(const RecollectionList& list, std::string_view name, Flags& flags) {
  const std::vector<int>* lines = list.linesOf(name);
  if (!lines) return false;
  bool changed = false;
  for (int line : *lines)
    for (int f : {line, list.headingOf(line)}) {
      if (f < 0 || flags.get(static_cast<std::size_t>(f))) continue;
      flags.set(static_cast<std::size_t>(f), true);
      changed = true;
    }
  return changed;
}

}  // namespace torvan
