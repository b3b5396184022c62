// The text floor's state on its own, without an engine: a headless host, the surfaces
// created at their sizes with a grey scene on them, the glyphs of the default face and a
// panel tinted black, so text tests build only what they test.
#pragma once

#include "graphics/overlays.h"
#include "graphics/surfaces.h"
#include "platform/headless/headless_host.h"
#include "text/backlog.h"
#include "text/glyph_draw.h"
#include "text/glyph_font.h"
#include "text/message_window.h"
#include "text/text_log.h"
#include "text/text_out.h"
#include "text/text_page.h"
#include "text/text_room.h"

namespace torvan::test {

struct TextState {
  TextState() : host(HeadlessOptions{}) {
    surfaces.create();
    surfaces.scene.fill(200, 200, 200);
    surfaces.screen = surfaces.scene;
    surfaces.window = surfaces.scene;
    RebuildGlyphCache(glyphs, GlyphFace{});
    BuildPanelSource(surfaces.panelSource, window, PanelTint{0, 0, 0, 200});
  }

  TextRoom room() {
    return TextRoom{host, surfaces, overlays, page,  glyphs,      window,
                    log,  out,      backlog,  style, translation, {}};
  }

  HeadlessHost host;
  Surfaces surfaces;
  FrameOverlays overlays;
  TextPage page;
  GlyphRenderer glyphs;
  MessageWindow window;
  TextLog log;
  TextOut out;
  BacklogViewer backlog;
  TextStyle style;
  TranslationState translation;
};

}  // namespace torvan::test
