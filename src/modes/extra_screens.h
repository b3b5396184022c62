// The extra screens the engine keeps: the data scenarios they are built from, read once
// at start-up, and the state of each screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modes/gallery_viewer.h"
#include "modes/recollection.h"
#include "modes/recollection_list.h"
#include "modes/replay.h"
#include "modes/selection_tree.h"
#include "modes/tree_data.h"
#include "script/variables.h"

namespace torvan {

class Engine;

struct ExtraScreens {
  RecollectionList recollectionList;         // "sys_flashbak"
  std::vector<std::string> galleryPictures;  // "VIEW_1": the picture-seen numbering
  SelectionTrees trees;                      // "seltree"

  TreeState tree;
  RecollectionState recollection;
  ViewerState viewer;
  ReplayMenu menu;  // the "終了" menu's entries for a replayed scene

  // A background picture shown by the story: the flag of each place "VIEW_1" lists it at
  // is set (none when it is not listed).
  void markPictureSeen(std::string_view name, Variables& vars) const;
  // Global data written before a picture listed twice had a flag at each place holds only
  // its first place's: the later places are set from it, so the slots that list the
  // picture again open as they did.
  void shareSeenWithRepeats(Variables& vars) const;
};

// Pictures that only an open screen needs are given back when it closes by its own way
// out. This gives back those of the screens the story has left another way (a choice
// taken, a load, the menu's way to the title), which would otherwise stay held until the
// screen next opened: the choice window's and the tree's copy of the screen, the tree's
// plates, the recollection's and the gallery viewer's pictures. A screen that a replayed
// scene has only stepped away from keeps its pictures for its return.
void releaseClosedScreens(Engine& e);

// Start-up: reads "VIEW_1" of "view", the trees of "seltree" and the list of
// "sys_flashbak" (each where the game has it), warning about every line that cannot be
// used.
void loadExtraScreenData(Engine& e);

}  // namespace torvan
