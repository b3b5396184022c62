// The selection trees, read once at start-up from the data scenario "seltree".
//
// "seltree": Shift-JIS lines, each ended by a 0 byte; empty lines are skipped. Up to
// kMaxTrees trees, numbered from 0 in order, each a run of up to kMaxTreeLines lines
// ended by a line "END"; a line "ALLEND" ends the file. Each line of a tree is
//   <n blanks>TEXT,FLAG,TARGET
// n leading blanks give the depth (at most 9 count); FLAG is the T flag that makes the
// line visible; TARGET is a scenario, optionally ":" and a label, called when the line
// is chosen; empty for a branch that only opens its sub-branches. Line 0 of a tree is
// its title. Text is cut to kTreeTextBytes bytes, targets to kTreeTargetBytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvan {

inline constexpr int kMaxTrees = 7;
inline constexpr std::size_t kMaxTreeLines = 500;
inline constexpr int kMaxTreeDepth = 9;
inline constexpr std::size_t kTreeTextBytes = 64;
inline constexpr std::size_t kTreeTargetBytes = 96;

struct TreeLine {
  std::string text;    // Shift-JIS
  int flag = -1;       // T flag; -1 for none that can be set (the line never shows)
  std::string target;  // "scenario" or "scenario:label"; empty for a branch
  int depth = 0;
};

struct SelectionTrees {
  std::array<std::vector<TreeLine>, kMaxTrees> trees;
  int count = 0;  // trees defined
};

struct SelectionTreesRead {
  SelectionTrees trees;
  std::vector<std::string> faults;  // "line N: ..." (N counts every line from 1), UTF-8
};

SelectionTreesRead readSelectionTrees(std::span<const std::uint8_t> data);

}  // namespace torvan
