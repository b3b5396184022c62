#include "frame/compose.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "graphics/sequence_state.h"
#include "graphics/transition.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace torvan {

namespace {

constexpr int kMessageWindowRows = 200;

// The message window of state 2 joins the frame once the transition has brought the new
// scene (the transition started from the bare scene). Only the window style has a panel:
// in full-screen text the page is already part of the composed frame, and the panel,
// last built for a window-style scene, would cover its bottom rows.
void showWindowAfterTransition(const TextRoom& t) {
  if (t.style.fullScreen) return;
  BuildPanel(t);
  const Surface& panel = t.surfaces.panel[kPanelImage];
  if (panel.width != Surfaces::kWidth || panel.height != kMessageWindowRows) return;
  // From here on the window is on the screen: closing it must take it away again.
  t.page.windowShown = true;
  DrawWindow(t, true);
}

}  // namespace

void composeWindowLayer(const FrameRoom& f) {
  const TextRoom& t = f.text;
  invalidatePanel(t.window);
  if (t.style.fullScreen) {
    // The darkened scene is already in the back buffer; the page goes or comes back.
    if (t.style.fullScreenRedraw == 0)
      clearPageText(t.page, t.translation);
    else if (t.style.fullScreenRedraw == 1)
      RedrawPage(t, false);
    return;
  }
  // A hidden window needs no panel: whatever shows it again builds the panel then, over
  // the scene as it is at that moment.
  if (!t.page.windowShown) return;
  BuildPanel(t);
  DrawWindow(t, false);
}

void ComposeScreen(const FrameRoom& f) {
  Surfaces& s = f.text.surfaces;
  const TextStyle& style = f.text.style;
  if (style.fullScreen) {
    // The text page itself is the window layer's to clear or redraw; the scene behind
    // it is darkened here either way.
    if (style.fullScreenRedraw == 0 || style.fullScreenRedraw == 1)
      Darken(s.scene, s.screen, std::clamp(style.darkness * 16, 0, 256));
  } else {
    copyRect(s.screen, 0, 0, s.scene, 0, 0, s.scene.width, s.scene.height);
  }
  composeWindowLayer(f);
  drawOverlays(f.text.overlays, s.screen);
}

bool runSceneTransition(const FrameRoom& f, int number) {
  return RunTransition(f.text.host, f.text.surfaces, f.rng, f.run, f.look.transition, number);
}

Redrawn Redraw(const FrameRoom& f, std::int32_t windowOverChange, int number) {
  Surfaces& s = f.text.surfaces;
  TextPage& page = f.text.page;
  f.run.busy = 1;
  if (windowOverChange == 0 || windowOverChange == 1) {
    const Surface& from = page.windowState == 2 ? s.scene : s.screen;
    copyRect(s.previous, 0, 0, from, 0, 0, from.width, from.height);
  } else if (windowOverChange == 2) {
    copyRect(s.previous, 0, 0, s.scene, 0, 0, s.scene.width, s.scene.height);
    showSurface(f.text.host, s, s.scene);
    windowOverChange = 1;
    page.windowState = 0;
  }
  ComposeScene(s, f.look.sprites);
  ApplyTone(s.scene, f.look.tone);
  ComposeScreen(f);
  const bool cut = runSceneTransition(f, number);
  if (page.windowState == 2) showWindowAfterTransition(f.text);
  return Redrawn{cut, windowOverChange};
}

}  // namespace torvan
