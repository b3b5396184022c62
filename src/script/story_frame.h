// The frame as the story drives it: the room built from the engine of the moment, and
// what a redraw means for the script kept in its SYS values (S019 whether a click cut
// the transition, S055 the window over a change). The overlays' drawings are bound to
// the engine here, so the screens that set them draw from the engine's state.
#pragma once

#include "graphics/overlays.h"

namespace torvan {

class Engine;
struct Surface;

// A screen's drawing over the story, from the engine's state.
using EngineOverlayDraw = void (*)(Engine& e, Surface& back);

// Sets (or with null removes) the drawing of one overlay. Takes effect at the next
// composed frame; call drawOverlays to show it at once.
void setOverlay(Engine& e, Overlay which, EngineOverlayDraw draw);

// The back buffer from the composed scene (frame/compose.h: steps 3 to 6).
void ComposeScreen(Engine& e);
// The page of full-screen text cleared or redrawn, or the window's panel and text,
// over the back buffer (steps 4 and 5).
void composeWindowLayer(Engine& e);
// The overlays over the back buffer (step 6).
void drawOverlays(Engine& e);
// Transition `number` to the back buffer; S019 tells the script whether a click cut it.
void runSceneTransition(Engine& e, int number);
// The redraw every scene change ends with; sets S019 and spends S055's 2.
void Redraw(Engine& e, int number);
// "special " 3 and 4: the sepia fade that keeps the window (frame/sepia_fade.h).
void SepiaFade(Engine& e);

}  // namespace torvan
