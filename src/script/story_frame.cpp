#include "script/story_frame.h"

#include "core/engine.h"
#include "frame/compose.h"
#include "frame/sepia_fade.h"

namespace torvan {

void SetOverlay(Engine& e, Overlay which, EngineOverlayDraw draw) {
  OverlayDraw& slot = e.overlays.draw[static_cast<std::size_t>(which)];
  if (draw == nullptr)
    slot = nullptr;
  else
    slot = [&e, draw](Surface& back) { draw(e, back); };
}

void ComposeScreen(Engine& e) {
  ComposeScreen(e.frame());
}

void ComposeWindowLayer(Engine& e) {
  ComposeWindowLayer(e.frame());
}

void DrawOverlays(Engine& e) {
  DrawOverlays(e.overlays, e.surfaces.screen);
}

void RunSceneTransition(Engine& e, int number) {
  const bool cut = RunSceneTransition(e.frame(), number);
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
