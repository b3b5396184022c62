// What the text floor works on: its own state (the page, the glyphs, the window, the log,
// the text handed out beside the screen, the backlog viewer), the surfaces it draws into,
// the overlays it keeps over a repainted window and the host it shows them through, with
// the story's choices of how a page looks as plain values. The engine hands one out per
// call, so those values are the ones of the moment; nothing here writes them.
#pragma once

#include <cstdint>

#include "base/host.h"
#include "graphics/overlays.h"
#include "graphics/surfaces.h"
#include "text/backlog.h"
#include "text/glyph_font.h"
#include "text/message_window.h"
#include "text/text_log.h"
#include "text/text_out.h"
#include "text/text_page.h"
#include "text/translation_state.h"

namespace torvan {

// How the story wants its text shown.
struct TextStyle {
  // Full-screen text over the darkened scene instead of the message window.
  bool fullScreen = false;
  // How much light the scene behind full-screen text keeps, in 16ths.
  std::int32_t darkness = 0;
  // What a rebuilt screen does to a page of full-screen text: 0 clears it, 1 draws it
  // again, anything else leaves the back buffer alone.
  std::int32_t fullScreenRedraw = 0;
};

struct TextRoom {
  Host& host;
  Surfaces& surfaces;
  const FrameOverlays& overlays;
  TextPage& page;
  GlyphRenderer& glyphs;
  MessageWindow& window;
  TextLog& log;
  TextOut& out;
  BacklogViewer& backlog;
  TextStyle style;
  // The translation being read, and the player's names (＄０..) as it writes them.
  TranslationState& translation;
  NameSource names;
};

}  // namespace torvan
