#include "frame/compose.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "graphics/transition.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace torvan {

namespace {

constexpr int kMessageWindowRows = 200;

bool fullScreenText(const Engine& e) {
  return e.vars.sys[sys::kFullScreenText] != 0;
}

TransitionValues transitionValues(const Engine& e) {
  const auto& sys = e.vars.sys;
  TransitionValues v;
  v.plainCut = e.settings.gMode != 0 || e.run.skipState != 0;
  v.irisX = sys[sys::kIrisX];
  v.irisY = sys[sys::kIrisY];
  v.fadeSteps = sys[sys::kFadeSteps];
  v.keepScreenAsPrevious = fullScreenText(e);
  return v;
}

// The message window of state 2 joins the frame once the transition has brought the new
// scene (the transition started from the bare scene). Only the window style has a panel:
// in full-screen text the page is already part of the composed frame, and the panel,
// last built for a window-style scene, would cover its bottom rows.
void showWindowAfterTransition(Engine& e) {
  if (fullScreenText(e)) return;
  Surfaces& s = e.surfaces;
  BuildPanel(e.text());
  const Surface& panel = s.panel[kPanelImage];
  if (panel.width != Surfaces::kWidth || panel.height != kMessageWindowRows) return;
  // From here on the window is on the screen: closing it must take it away again.
  e.page.windowShown = true;
  DrawWindow(e.text(), true);
}

}  // namespace

void SetOverlay(Engine& e, Overlay which, EngineOverlayDraw draw) {
  OverlayDraw& slot = e.overlays.draw[static_cast<std::size_t>(which)];
  if (draw == nullptr)
    slot = nullptr;
  else
    slot = [&e, draw](Surface& back) { draw(e, back); };
}

void DrawOverlays(Engine& e) {
  DrawOverlays(e.overlays, e.surfaces.screen);
}

void ComposeWindowLayer(Engine& e) {
  InvalidatePanel(e.messageWindow);
  if (fullScreenText(e)) {
    // The darkened scene is already in the back buffer; the page goes or comes back.
    if (e.vars.sys[sys::kFullScreenRedraw] == 0)
      ClearPageText(e.page, e.translation);
    else if (e.vars.sys[sys::kFullScreenRedraw] == 1)
      RedrawPage(e.text(), false);
    return;
  }
  // A hidden window needs no panel: whatever shows it again builds the panel then, over
  // the scene as it is at that moment.
  if (!e.page.windowShown) return;
  BuildPanel(e.text());
  DrawWindow(e.text(), false);
}

void ComposeScreen(Engine& e) {
  Surfaces& s = e.surfaces;
  const auto& sys = e.vars.sys;
  if (fullScreenText(e)) {
    // The text page itself is the window layer's to clear or redraw; the scene behind
    // it is darkened here either way.
    if (sys[sys::kFullScreenRedraw] == 0 || sys[sys::kFullScreenRedraw] == 1)
      Darken(s.scene, s.screen, std::clamp(sys[sys::kFullScreenDarkness] * 16, 0, 256));
  } else {
    copyRect(s.screen, 0, 0, s.scene, 0, 0, s.scene.width, s.scene.height);
  }
  ComposeWindowLayer(e);
  DrawOverlays(e);
}

void RunSceneTransition(Engine& e, int number) {
  const bool cut = RunTransition(e.host, e.surfaces, e.rng, e.run, transitionValues(e), number);
  e.vars.sys[sys::kTransitionCut] = cut ? 1 : 0;
}

void Redraw(Engine& e, int number) {
  Surfaces& s = e.surfaces;
  auto& windowOverChange = e.vars.sys[sys::kWindowOverChange];
  e.run.busy = 1;
  if (windowOverChange == 0 || windowOverChange == 1) {
    const Surface& from = e.page.windowState == 2 ? s.scene : s.screen;
    copyRect(s.previous, 0, 0, from, 0, 0, from.width, from.height);
  } else if (windowOverChange == 2) {
    copyRect(s.previous, 0, 0, s.scene, 0, 0, s.scene.width, s.scene.height);
    ShowSurface(e.host, s, s.scene);
    windowOverChange = 1;
    e.page.windowState = 0;
  }
  ComposeScene(s, spritePlaces(e.vars));
  ApplyTone(s.scene, sceneTone(e.vars));
  ComposeScreen(e);
  RunSceneTransition(e, number);
  if (e.page.windowState == 2) showWindowAfterTransition(e);
}

}  // namespace torvan
