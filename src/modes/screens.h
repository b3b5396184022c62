// The screens of the game, one object each (modes/screen_*.cpp), and the openings and
// closings that push and pop the ones whose logic lives below this floor.
#pragma once

#include "modes/screen.h"

namespace torvan {

Screen& promptScreen();         // modes/screen_prompt.cpp
Screen& panicPictureScreen();   // modes/screen_panic.cpp
Screen& backlogScreen();        // modes/screen_backlog.cpp
Screen& hiddenWindowScreen();   // modes/screen_hidden_window.cpp
Screen& pageHistoryScreen();    // modes/screen_page_history.cpp
Screen& galleryScreen();        // modes/screen_gallery.cpp (pictures, scenes, music)
Screen& recollectionScreen();   // modes/screen_recollection.cpp
Screen& endingRollScreen();     // modes/screen_rolls.cpp
Screen& creditsScrollScreen();  // modes/screen_rolls.cpp
Screen& creditsRollScreen();    // modes/screen_rolls.cpp
Screen& pictureScrollScreen();  // modes/screen_picture_scroll.cpp
Screen& selectionTreeScreen();  // modes/screen_selection_tree.cpp

// The backlog viewer, when S028 allows it. Returns false when it did not open.
bool pushBacklog(Engine& e);
void popBacklog(Engine& e);
// The scene without its message window, when S028 allows it.
void pushHiddenWindow(Engine& e);
void popHiddenWindow(Engine& e);
// The page before the last one, when there is one. Returns false when it did not open.
bool pushPageHistory(Engine& e);
void popPageHistory(Engine& e);
void pushPanic(Engine& e);
void popPanic(Engine& e);

}  // namespace torvan
