// The message window: the translucent panel behind the text, opening and closing it,
// clearing it for a new page in both text styles, hiding it on request and the
// click-wait icon.
//
// Panel source, 800 x 400: rows 0..199 the tint ("TXBG_R/G/B"); rows 200..399 the
// opacity as grey, "TXBG_A" from row 232 on and A * i / 32 on row 200 + i (i < 32), so
// the panel fades in over its top 32 rows. Panel image, 800 x 200: the scene's rows
// 400..599 blended towards the tint row by row with that opacity; panel cache: the
// same kept clean while the scene stays.
#pragma once

#include <cstdint>
#include <functional>

#include "base/surface.h"

namespace torvan {

struct TextRoom;

struct MessageWindow {
  bool panelBuilt = false;
  // Timer ticks the click-wait icon has been shown for.
  std::int32_t clickFrame = 0;
  // The screen as it was when the player hid the window.
  Surface hiddenScreen;
};

// Index of the panel image among the engine's window surfaces.
inline constexpr int kPanelImage = 0;

// The panel's colour and opacity as the player set them ("TXBG_R/G/B/A").
struct PanelTint {
  std::int32_t r = 0, g = 0, b = 0, a = 0;
};

void BuildPanelSource(Surface& panelSource, MessageWindow& window, const PanelTint& tint);
// Makes the panel image for the current scene unless the one built last is still valid.
void BuildPanel(const TextRoom& t);
// The scene changed: the panel is built again at its next use.
void invalidatePanel(MessageWindow& window);
// The window and the page's text on the back buffer; presented to the window when asked.
void DrawWindow(const TextRoom& t, bool present);

void OpenWindow(const TextRoom& t);

// The story's side of a fade that runs inside a command: the story is held while it
// runs, and the player may cut it short.
class HeldFade {
 public:
  virtual ~HeldFade() = default;
  virtual void begin() = 0;
  // Asked before every frame: true ends the fade at once.
  virtual bool cutShort() = 0;
  virtual void end() = 0;
};
// Takes the window away, by a fade unless `fade` is null (skipping); a click ends the
// fade at once.
void CloseWindow(const TextRoom& t, HeldFade* fade);
// The drawing of a new page: the darkened scene in full-screen style, the clean panel in
// window style (opening the window when it is closed).
void drawNewPage(const TextRoom& t);
void RebuildScreen(const TextRoom& t);
// The scene alone on the window, the window's picture kept for RestoreWindow.
void HideWindow(const TextRoom& t);
void RestoreWindow(const TextRoom& t);
// One step of the click-wait icon animation; draws on the window only.
void DrawClickWaitIcon(const TextRoom& t);

}  // namespace torvan
