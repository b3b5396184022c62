// Arbitrary bytes read as the "seltree" data scenario: at most seven trees of at most
// 500 lines, depths 0..9, T flags inside the bank and texts and targets inside their
// fields.
#include <cstddef>
#include <cstdint>
#include <span>

#include "modes/tree_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const SelectionTreesRead read = readSelectionTrees(std::span(data, size));
  const SelectionTrees& t = read.trees;
  if (t.count < 0 || t.count > kMaxTrees) __builtin_trap();
  for (int i = 0; i < kMaxTrees; ++i) {
    const auto& tree = t.trees[std::size_t(i)];
    if (tree.size() > kMaxTreeLines || (i >= t.count && !tree.empty())) __builtin_trap();
    for (const TreeLine& l : tree)
      if (l.depth < 0 || l.depth > kMaxTreeDepth || l.flag < -1 || l.flag >= 10000 ||
          l.text.size() > kTreeTextBytes || l.target.size() > kTreeTargetBytes)
        __builtin_trap();
  }
  return 0;
}
