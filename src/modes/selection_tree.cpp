/*
 * Builds and runs the selection tree screen. openSelectionTree draws the base picture, the title
 * and the visible top-level rows once into the spare surface. Each later frame copies that surface
 * and adds only the highlights and the right column. selectionTreeHover maps the pointer to a row,
 * a sub-branch and a target kept in TreeState. selectionTreeClick reuses that mapping, calls into
 * the target and pops the screen.
 */
#include "modes/selection_tree.h"

#include <algorithm>

#include "archive/load_picture.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/sprite_draw.h"
#include "modes/extra_screens.h"
#include "modes/screens.h"
#include "script/choices.h"
#include "script/interpreter.h"
#include "script/story_text.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"

namespace torvan {

namespace {

constexpr std::size_t kMaxVisible = 15;
constexpr int kPitch = 44;
constexpr int kLeftX = 227, kLeftEnd = 490;
constexpr int kRightX = 491, kRightEnd = 702;
constexpr int kLeftText = 321, kRightText = 585;
constexpr int kTitleTop = 72;
// The right column is pulled up so that its last row is never below row 12.
constexpr int kLastSubRow = 12;

const std::vector<TreeLine>& linesOf(const Engine& e, const TreeState& t) {
  return e.extras.trees.trees[static_cast<std::size_t>(t.number)];
}

bool visible(const Engine& e, const TreeLine& line) {
  return line.flag >= 0 && e.vars.t.get(static_cast<std::size_t>(line.flag));
}

// Row r of a column whose rows are moved down by `offset`: 0 for the title's place
// (up to y 112), then one row every 44 pixels.
int rowAt(int y, int offset) {
  y -= offset;
  // Example with offset 0: y 112 is row 0, y 113 and y 156 are row 1, and y 157 is row 2.
  return y <= 112 ? 0 : (y - 113) / kPitch + 1;
}

int rowTop(int row, int offset) {
  return 69 + offset + kPitch * row;
}

void LoadPicture(Engine& e, const char* name, Surface& into) {
  into = Surface{};
  if (!torvan::LoadPicture(e.archives, name, into))
    e.archives.warned.warn(std::string("seltree:") + name,
                           std::string("seltree: no picture \"") + name + "\"; drawn without it");
}

void drawText(Engine& e, Surface& target, const TreeLine& line, int centreX, int y, bool lit) {
  DrawTextCentred(e.glyphs, line.text, centreX, target, lit ? 2 : 0, y);
}

// The sub-branches of `line`: the lines after it one level deeper, up to the first line
// that is not deeper than it, that the player has opened.
std::vector<int> subBranches(const Engine& e, const std::vector<TreeLine>& lines, int line) {
  std::vector<int> out;
  const int depth = lines[static_cast<std::size_t>(line)].depth;
  for (std::size_t i = static_cast<std::size_t>(line) + 1; i < lines.size(); ++i) {
    if (lines[i].depth <= depth) break;
    if (lines[i].depth == depth + 1 && visible(e, lines[i]) && out.size() < kMaxVisible)
      out.push_back(static_cast<int>(i));
  }
  return out;
}

// The frame: the tree as opened (kept in the spare surface), the hovered row lit and the
// right column of the branch under the pointer.
void drawTree(Engine& e) {
  TreeState& t = e.extras.tree;
  const auto& lines = linesOf(e, t);
  Surface& screen = e.surfaces.screen;
  screen = e.surfaces.spare;
  if (t.hoveredRow == 0) {
    DrawStackedMasked(screen, 178, kTitleTop, t.titleLit);
    drawText(e, screen, lines[0], kLeftText, 77, true);
  } else if (t.hoveredRow > 0) {
    const int top = rowTop(t.hoveredRow, 0);
    DrawStackedMasked(screen, kLeftX, top, t.rowLit);
    drawText(e, screen, lines[static_cast<std::size_t>(t.top[std::size_t(t.hoveredRow - 1)])],
             kLeftText, top + 8, true);
  }
  for (std::size_t i = 0; t.branch >= 0 && i < t.sub.size(); ++i) {
    const bool lit = static_cast<int>(i) == t.hoveredSub;
    const int top = rowTop(static_cast<int>(i) + 1, t.subOffset);
    DrawStackedMasked(screen, kRightX, top, lit ? t.rowLit : t.rowPlate);
    drawText(e, screen, lines[static_cast<std::size_t>(t.sub[i])], kRightText, top + 8, lit);
  }
  showSurface(e.host, e.surfaces, screen);
}

}  // namespace

void openSelectionTree(Engine& e, int n) {
  const SelectionTrees& trees = e.extras.trees;
  if (n < 0 || n >= trees.count || trees.trees[static_cast<std::size_t>(n)].empty()) {
    scriptWarning(e,
                  "seltree: no tree " + std::to_string(n) + " in \"seltree\"; the story goes on");
    return;
  }
  CloseWindow(e);
  e.run.busy = 1;
  TreeState& t = e.extras.tree;
  t = TreeState{};
  t.number = n;
  // Scripts set VAL 100 to one of the seven base pictures; any other value draws the
  // first one rather than nothing.
  const std::int32_t level = e.vars.val[100];
  static const char* const kLevels[] = {"treelv0", "treelv1", "treelv2", "treelv3",
                                        "treelv4", "treelv5", "tree1a"};
  LoadPicture(e, kLevels[level >= 0 && level <= 6 ? level : 0], t.level);
  LoadPicture(e, "tree1a", t.titlePlate);
  LoadPicture(e, "tree1b", t.titleLit);
  LoadPicture(e, "tree2a", t.rowPlate);
  LoadPicture(e, "tree2b", t.rowLit);

  const auto& lines = linesOf(e, t);
  Surface& base = e.surfaces.spare;
  // The base is built on whatever the screen shows now and kept in the spare surface for every
  // later frame.
  base = e.surfaces.screen;
  DrawStackedMasked(base, 39, 11, t.level);
  DrawStackedMasked(base, 178, kTitleTop, t.titlePlate);
  drawText(e, base, lines[0], kLeftText, 77, false);
  // Only visible top-level lines get rows. They are numbered from 1 in the order they appear, up
  // to 15.
  for (std::size_t i = 1; i < lines.size() && t.top.size() < kMaxVisible; ++i) {
    if (lines[i].depth != 0 || !visible(e, lines[i])) continue;
    t.top.push_back(static_cast<int>(i));
    const int top = rowTop(static_cast<int>(t.top.size()), 0);
    DrawStackedMasked(base, kLeftX, top, t.rowPlate);
    drawText(e, base, lines[i], kLeftText, top + 8, false);
  }
  e.surfaces.screen = base;
  showSurface(e.host, e.surfaces, e.surfaces.screen);
  e.screens.push(e, selectionTreeScreen());
  e.run.busy = 0;
  selectionTreeHover(e, e.host.cursorPos());
}

void selectionTreeHover(Engine& e, Point p) {
  TreeState& t = e.extras.tree;
  if (t.number < 0) return;
  const auto& lines = linesOf(e, t);
  const int wasRow = t.hoveredRow, wasSub = t.hoveredSub, wasBranch = t.branch;
  const int count = static_cast<int>(t.top.size());
  // Left of the columns or above the title, everything closes, the right column included.
  if (p.x < kLeftX || p.y < kTitleTop) {
    t.hoveredRow = t.hoveredSub = t.branch = -1;
    t.sub.clear();
    t.target.clear();
  } else if (p.x <= kLeftEnd && p.y <= 112 + kPitch * count) {
    const int row = rowAt(p.y, 0);
    const int line = row == 0 ? 0 : t.top[static_cast<std::size_t>(row - 1)];
    t.hoveredRow = row;
    t.hoveredSub = -1;
    t.target = lines[static_cast<std::size_t>(line)].target;
    if (!t.target.empty()) {
      t.branch = -1;
      t.sub.clear();
    } else if (t.branch != line) {
      t.branch = line;
      t.sub = subBranches(e, lines, line);
      // The column starts beside its branch, unless it would then reach past row 12:
      // then it ends there.
      const int n = static_cast<int>(t.sub.size());
      // Example: row 5 with 4 sub-branches gives min(176, 352) = 176, so its rows start at y 289,
      // beside the branch. Row 10 with 6 gives min(396, 264) = 264, so the last one sits at y 597,
      // the place of row 12.
      t.subOffset = std::min(kPitch * (row - 1), kPitch * (kLastSubRow - n));
    }
  } else if (p.x >= kRightX && p.x <= kRightEnd && t.branch >= 0) {
    const int index = rowAt(p.y, t.subOffset) - 1;
    const bool on = index >= 0 && index < static_cast<int>(t.sub.size());
    t.hoveredSub = on ? index : -1;
    t.target =
        on ? lines[static_cast<std::size_t>(t.sub[std::size_t(index)])].target : std::string();
  } else {
    t.hoveredSub = -1;
    t.target.clear();
  }
  if (t.hoveredRow != wasRow || t.hoveredSub != wasSub || t.branch != wasBranch) drawTree(e);
}

void selectionTreeClick(Engine& e, Point p) {
  // Hovering first settles the target for the click's own point, even when no move came before it.
  selectionTreeHover(e, p);
  TreeState& t = e.extras.tree;
  if (t.number < 0 || t.target.empty()) return;
  ScriptState& s = e.script;
  const std::string target = t.target;
  const std::size_t colon = target.find(':');
  const std::string scenario = target.substr(0, colon);
  // Checked before the load, so a full call stack leaves both the tree and the story as they were.
  if (s.depth >= ScriptState::kMaxDepth) {
    scriptWarning(e, "seltree: \"" + target + "\" not called: calls are nested " +
                         std::to_string(ScriptState::kMaxDepth) + " deep already");
    return;
  }
  // Taken before the load, so the frame returns to the scenario and position the story stood at.
  const std::string caller = s.currentName();
  const std::int32_t returnTo = s.pc;
  // A target that does not exist leaves everything as it was, the tree still open.
  if (!LoadScenario(e, scenario, ScenarioTarget::Story)) return;
  PlaySoundCue(e.soundSystem(), "SSE01");
  // Sub-branches count from 1. On the left the row number is used, which is 0 for the title.
  recordChoice(e, t.hoveredSub >= 0 ? t.hoveredSub + 1 : t.hoveredRow);
  CallFrame& frame = s.stack[static_cast<std::size_t>(s.depth)];
  setField(frame.name, caller);
  frame.offset = returnTo;
  s.setCurrentName(scenario);
  ResetPageState(e);
  ++s.depth;
  if (colon != std::string::npos) GotoLabel(e, target.substr(colon + 1));
  e.page.colour = 0;
  e.surfaces.screen = e.surfaces.scene;
  showSurface(e.host, e.surfaces, e.surfaces.screen);
  e.screens.pop(e, selectionTreeScreen());
  releaseClosedScreens(e);
}

}  // namespace torvan
