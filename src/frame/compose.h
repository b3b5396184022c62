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

#include "graphics/overlays.h"

namespace torvan {

class Engine;
struct Surface;

// A screen's drawing over the story, from the engine's state.
using EngineOverlayDraw = void (*)(Engine& e, Surface& back);

// Sets (or with null removes) the drawing of one overlay. Takes effect at the next
// composed frame; call DrawOverlays to show it at once.
void SetOverlay(Engine& e, Overlay which, EngineOverlayDraw draw);

// Steps 3 to 6: the back buffer from the composed scene.
void ComposeScreen(Engine& e);
// Steps 4 and 5 alone, over whatever the back buffer holds: the page of full-screen
// text cleared or redrawn, or the panel built for the current scene and drawn with the
// text when the window is shown.
void ComposeWindowLayer(Engine& e);
// Step 6 alone, over the back buffer.
void DrawOverlays(Engine& e);
// Transition `number` from what the window showed to the back buffer, paced and cut
// as the script and the player's settings say; S019 tells the script whether a click
// cut it short.
void RunSceneTransition(Engine& e, int number);
// Steps 1 to 6, then the transition `number` from what the window showed to the new
// frame. The redraw every scene change ends with.
void Redraw(Engine& e, int number);

}  // namespace torvan
