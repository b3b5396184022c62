// The frame the player sees, composed in one fixed order:
//
//   1. scene    background and sprites (graphics: ComposeScene)
//   2. tone     the script's colour filter over the scene (graphics: ApplyTone)
//   3. screen   the scene copied into the back buffer, or darkened behind full-screen text
//   4. window   the message window's panel, built for the new scene
//   5. text     the page drawn again over the panel (or over the darkened scene)
//   6. overlays the screens drawn over the story: quick buttons first, then the others
//               in the order of the Overlay list
//
// and brought onto the window, directly or through a transition. Everything that makes
// a whole new frame goes through here, so a screen added later draws itself by setting
// an overlay instead of editing the scene or the window code.
#pragma once

#include <cstdint>

#include "frame/frame_room.h"

namespace torvan {

// Steps 3 to 6: the back buffer from the composed scene.
void ComposeScreen(const FrameRoom& f);
// Steps 4 and 5 alone, over whatever the back buffer holds: the page of full-screen
// text cleared or redrawn, or the panel built for the current scene and drawn with the
// text when the window is shown.
void composeWindowLayer(const FrameRoom& f);
// Transition `number` from what the window showed to the back buffer, paced and cut as
// the room's transition values say. True when a click cut it short.
bool runSceneTransition(const FrameRoom& f, int number);

// What a redraw leaves for the story to keep.
struct Redrawn {
  bool cut = false;  // a click cut the transition short
  // The window-over-change value from here on: a 2 (show the bare scene first) is
  // spent by the redraw and becomes 1.
  std::int32_t windowOverChange = 0;
};
// Steps 1 to 6, then the transition `number` from what the window showed to the new
// frame. The redraw every scene change ends with. `windowOverChange` says what the
// transition starts from: 0 or 1 what the window showed (the bare scene while the
// window waits in state 2), 2 the bare scene shown at once.
Redrawn Redraw(const FrameRoom& f, std::int32_t windowOverChange, int number);

}  // namespace torvan
