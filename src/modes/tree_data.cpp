/*
 * Parses the "seltree" data into numbered trees of lines and collects faults instead of stopping
 * on them. Lines go into the last opened tree until END closes it, and the next non-empty line
 * opens another. ALLEND or the tree limit ends the read. Each line's leading blanks give its
 * depth, and commas split it into text, T flag and target.
 */
#include "modes/tree_data.h"

#include "base/data_lines.h"
#include "base/number_text.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// Only T flags 0 to 9999 are taken; any other value leaves the line hidden.
constexpr int kTFlags = 10000;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool isNumber(std::string_view s) {
  s = trim(s);
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

SelectionTreesRead readSelectionTrees(std::span<const std::uint8_t> data) {
  SelectionTreesRead out;
  SelectionTrees& t = out.trees;
  int number = 0;
  bool open = false;  // lines go to tree t.count - 1
  bool full = false;  // that tree has its 500 lines
  bool ended = false;
  for (const std::string_view raw : splitDataLines(data)) {
    // Counted before empty lines are skipped, so faults name the line's place in the data.
    ++number;
    if (raw.empty()) continue;
    auto fault = [&](const std::string& what) {
      out.faults.push_back("line " + std::to_string(number) + ": " + what);
    };
    // Compared after trimming and upper-casing, so " end " closes a tree too.
    const std::string word = upperSjis(trim(raw));
    if (word == "ALLEND") {
      ended = true;
      break;
    }
    if (word == "END") {
      open = false;
      continue;
    }
    if (!open) {
      if (t.count == kMaxTrees) {
        fault("more than " + std::to_string(kMaxTrees) + " trees; the rest are left out");
        ended = true;
        break;
      }
      ++t.count;
      open = true;
      full = false;
    }
    std::vector<TreeLine>& tree = t.trees[static_cast<std::size_t>(t.count - 1)];
    if (tree.size() == kMaxTreeLines) {
      // The fault is given once per tree, and later lines up to END are dropped without one.
      if (!full)
        fault("tree " + std::to_string(t.count - 1) + " has more than " +
              std::to_string(kMaxTreeLines) + " lines; the rest up to END are left out");
      full = true;
      continue;
    }
    TreeLine line;
    std::size_t p = 0;
    while (p < raw.size() && isBlank(raw[p])) ++p;
    // Example: "  Foo,12,scn:lab" has two leading blanks (depth 2 unless kMaxTreeDepth is lower),
    // text "Foo", flag 12 and target "scn:lab".
    line.depth = static_cast<int>(std::min<std::size_t>(p, kMaxTreeDepth));
    const std::string_view rest = raw.substr(p);
    const std::size_t c1 = rest.find(',');
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
    const std::string_view text = rest.substr(0, c1);
    if (text.size() > kTreeTextBytes)
      fault("text longer than " + std::to_string(kTreeTextBytes) + " bytes; cut");
    line.text = std::string(cutSjis(text, kTreeTextBytes));
    if (c1 != std::string_view::npos) {
      const std::string_view flag =
          rest.substr(c1 + 1, c2 == std::string_view::npos ? c2 : c2 - c1 - 1);
      const int f = parseNumber(flag);
      if (isNumber(flag) && f >= 0 && f < kTFlags)
        line.flag = f;
      else if (!tree.empty())  // the title shows whatever its flag says
        fault("T flag \"" + sjisToUtf8(trim(flag)) + "\" is not one of 0.." +
              std::to_string(kTFlags - 1) + "; the line never shows");
    }
    if (c2 != std::string_view::npos) {
      const std::string_view target = trim(rest.substr(c2 + 1));
      if (target.size() > kTreeTargetBytes) {
        fault("target longer than " + std::to_string(kTreeTargetBytes) +
              " bytes; the line cannot be chosen");
      } else {
        line.target = std::string(target);
      }
    }
    tree.push_back(std::move(line));
  }
  // A read ended by ALLEND or by the tree limit does not also report a missing END.
  if (!ended && open)
    out.faults.push_back("line " + std::to_string(number) + ": tree " +
                         std::to_string(t.count - 1) + " has no END; it ends with the data");
  return out;
}

}  // namespace torvan
