// The screens of the game, one object each (modes/screen_*.cpp), and the openings and
// closings that push and pop the ones whose logic lives below this floor.
#pragma once

#include "modes/screen.h"

namespace torvan {

Screen& PromptScreen();         // modes/screen_prompt.cpp
Screen& PanicPictureScreen();   // modes/screen_panic.cpp
Screen& BacklogScreen();        // modes/screen_backlog.cpp
Screen& HiddenWindowScreen();   // modes/screen_hidden_window.cpp
Screen& PageHistoryScreen();    // modes/screen_page_history.cpp
Screen& GalleryScreen();        // modes/screen_gallery.cpp (pictures, scenes, music)
Screen& RecollectionScreen();   // modes/screen_recollection.cpp
Screen& EndingRollScreen();     // modes/screen_rolls.cpp
Screen& CreditsScrollScreen();  // modes/screen_rolls.cpp
Screen& CreditsRollScreen();    // modes/screen_rolls.cpp
Screen& PictureScrollScreen();  // modes/screen_picture_scroll.cpp
Screen& SelectionTreeScreen();  // modes/screen_selection_tree.cpp

// The backlog viewer, when S028 allows it. Returns false when it did not open.
bool PushBacklog(Engine& e);
void PopBacklog(Engine& e);
// The scene without its message window, when S028 allows it.
void PushHiddenWindow(Engine& e);
void PopHiddenWindow(Engine& e);
// The page before the last one, when there is one. Returns false when it did not open.
bool PushPageHistory(Engine& e);
void PopPageHistory(Engine& e);
void PushPanic(Engine& e);
void PopPanic(Engine& e);

}  // namespace torvan
