// The selection tree: a screen of the story's branches over the scene, opened by
// "seltree" n. Only branches whose T flag is set show. The left column holds the title
// and the visible top-level branches; the branch under the pointer opens a right column
// of its visible sub-branches. Choosing a line with a target calls into it as "call "
// does, so the story comes back to the line after "seltree" when the target ends.
// ChoiceState is 6 while the tree is open.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/surface.h"

namespace torvan {

class Engine;

struct TreeState {
  int number = -1;       // the open tree, -1 when none is open
  std::vector<int> top;  // visible top-level lines, row 1 first (at most 15)
  int branch = -1;       // the line whose sub-branches show in the right column
  std::vector<int> sub;  // its visible sub-branches (at most 15)
  int subOffset = 0;     // the right column's rows are moved down by this many pixels
  int hoveredRow = -1;   // left column: 0 the title, 1.. the branches; -1 none
  int hoveredSub = -1;   // right column, from 0; -1 none
  std::string target;    // what a click would call ("scenario[:label]"), empty for none
  // "treelvN" (the tree's base picture), "tree1a" / "tree1b" (the title plate and its
  // highlight), "tree2a" / "tree2b" (a branch plate and its highlight); each has its
  // mask in its lower half.
  Surface level, titlePlate, titleLit, rowPlate, rowLit;
};

// Opens tree n (VAL 100 picks the base picture 0..6). A tree that does not exist is
// warned about and the story goes on.
void openSelectionTree(Engine& e, int n);
// The pointer moved (scene coordinates).
void selectionTreeHover(Engine& e, Point p);
// A click: calls the selected target. A target whose scenario does not exist, or a call
// stack that is full, is warned about and leaves the tree open as it was.
void selectionTreeClick(Engine& e, Point p);

}  // namespace torvan
