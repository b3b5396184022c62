/*
 * Binds the frame's composing, transition and redraw steps to the engine by passing e.frame() on,
 * then writes their outcomes back into SYS: whether a click cut the transition into
 * kTransitionCut, and the redraw's window-over-change value into kWindowOverChange.
 */
#include "script/story_frame.h"

#include "core/engine.h"
#include "frame/compose.h"
#include "frame/sepia_fade.h"

namespace torvan {

void setOverlay(Engine& e, Overlay which, EngineOverlayDraw draw) {
  OverlayDraw& slot = e.overlays.draw[static_cast<std::size_t>(which)];
  // A null drawing empties the slot; otherwise the stored lambda holds the engine by reference and
  // passes it to the plain function on each draw.
  if (draw == nullptr)
    slot = nullptr;
  else
    slot = [&e, draw](Surface& back) { draw(e, back); };
}

void ComposeScreen(Engine& e) {
  ComposeScreen(e.frame());
}

void composeWindowLayer(Engine& e) {
  composeWindowLayer(e.frame());
}

void drawOverlays(Engine& e) {
  drawOverlays(e.overlays, e.surfaces.screen);
}

void runSceneTransition(Engine& e, int number) {
  const bool cut = runSceneTransition(e.frame(), number);
  e.vars.sys[sys::kTransitionCut] = cut ? 1 : 0;
}

void Redraw(Engine& e, int number) {
  auto& sys = e.vars.sys;
  const Redrawn r = Redraw(e.frame(), sys[sys::kWindowOverChange], number);
  sys[sys::kWindowOverChange] = r.windowOverChange;
  sys[sys::kTransitionCut] = r.cut ? 1 : 0;
}

void SepiaFade(Engine& e) {
  SepiaFade(e.frame());
}

}  // namespace torvan
