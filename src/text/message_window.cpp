/*
 * Paints the message window. BuildPanelSource fills a small source with the tint in row 0 and one
 * opacity per row beneath it, and BuildPanel blends the scene's rows 400..599 towards that tint
 * into the panel image, once per scene. The panelBuilt flag carries that state: BuildPanelSource
 * and invalidatePanel clear it, and BuildPanel sets it. The open, draw, new-page and rebuild paths
 * copy the image to the back buffer, redraw the text and overlays, then present. Full-screen style
 * skips the panel and darkens the whole scene instead.
 */
#include "text/message_window.h"

#include <algorithm>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/present.h"
#include "text/glyph_draw.h"
#include "text/page_text.h"
#include "text/text_room.h"

namespace torvan {

namespace {

constexpr int kPanelTop = 400;
constexpr int kPanelRows = 200;
constexpr int kFadeRows = 32;
// The panel's source: its tint, then the opacity of each of the fading top rows and of
// every row below them (all of a row's pixels alike, so one row of each is enough).
constexpr int kPanelSourceRows = 1 + kFadeRows + 1;
constexpr int kIconSize = 24;

// Copies the narrower width at 3 bytes per pixel, skipping each row that falls outside either
// surface, so a partial overlap still copies what fits.
void copyRows(Surface& dst, int dstY, const Surface& src, int srcY, int rows) {
  const std::size_t bytes = std::size_t(std::min(dst.width, src.width)) * 3;
  for (int r = 0; r < rows; ++r) {
    if (dstY + r < 0 || dstY + r >= dst.height || srcY + r < 0 || srcY + r >= src.height) continue;
    std::memcpy(dst.row(dstY + r), src.row(srcY + r), bytes);
  }
}

void presentWhole(const TextRoom& t) {
  showSurface(t.host, t.surfaces, t.surfaces.screen);
}

// What the frame draws over the window (the quick buttons at its right end first) is
// drawn again whenever the panel is repainted outside a composed frame, so a new page
// never shows the window without them.
void drawWindowOverlays(const TextRoom& t) {
  drawOverlays(t.overlays, t.surfaces.screen);
}

void darkenedScene(const TextRoom& t) {
  // The darkness is scaled by 16 and clamped to 0..256: darkness 10 gives 160, and anything from
  // 16 up gives 256.
  Darken(t.surfaces.scene, t.surfaces.screen, std::clamp(t.style.darkness * 16, 0, 256));
}

}  // namespace

void BuildPanelSource(Surface& src, MessageWindow& window, const PanelTint& s) {
  if (src.width != Surfaces::kWidth || src.height != kPanelSourceRows)
    src.resize(Surfaces::kWidth, kPanelSourceRows);
  const auto byte = [](std::int32_t v) { return std::uint8_t(std::clamp(v, 0, 255)); };
  const std::uint8_t a = byte(s.a);
  for (int y = 0; y < kPanelSourceRows; ++y) {
    std::uint8_t* p = src.row(y);
    std::uint8_t b = byte(s.b), g = byte(s.g), r = byte(s.r);
    // Row 0 keeps the tint; row 1 + i gets a * i / 32 for i below 32, and row 33 gets a. With a =
    // 200, row 1 is 0, row 17 is 100 and row 33 is 200.
    if (y > 0) {
      const int i = y - 1;
      b = g = r = i < kFadeRows ? std::uint8_t(a * i / kFadeRows) : a;
    }
    for (int x = 0; x < src.width; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  // The image built from the old source is stale.
  window.panelBuilt = false;
}

void invalidatePanel(MessageWindow& window) {
  window.panelBuilt = false;
}

void BuildPanel(const TextRoom& t) {
  Surfaces& s = t.surfaces;
  Surface& image = s.panel[kPanelImage];
  // Nothing draws into the built panel (the quick buttons go over the frame), so it is
  // still as it was built.
  if (t.window.panelBuilt) return;
  if (t.style.fullScreen) return;
  const Surface& src = s.panelSource;
  // With a short scene or a mis-sized source it returns with panelBuilt still false, so the next
  // call tries again.
  if (s.scene.height < kPanelTop + kPanelRows || s.scene.width != Surfaces::kWidth ||
      src.height != kPanelSourceRows || src.width != Surfaces::kWidth)
    return;
  if (image.width != Surfaces::kWidth || image.height != kPanelRows)
    image.resize(Surfaces::kWidth, kPanelRows);
  // A row's bytes counted in groups of eight; a width of 800 gives 300.
  const std::size_t groups = std::size_t(Surfaces::kWidth) * 3 / 8;
  // Panel row r takes opacity row 1 + min(r, 32): rows 0..31 fade in, and every row from 32 down
  // uses row 33.
  for (int r = 0; r < kPanelRows; ++r)
    BlendMasked(s.scene.row(kPanelTop + r), src.row(0), src.row(1 + std::min(r, kFadeRows)),
                image.row(r), groups);
  t.window.panelBuilt = true;
}

void DrawWindow(const TextRoom& t, bool present) {
  if (t.style.fullScreen || !t.page.windowShown) return;
  // The clean panel goes down before the text is redrawn, so new text never lands on old text.
  copyRows(t.surfaces.screen, kPanelTop, t.surfaces.panel[kPanelImage], 0, kPanelRows);
  RedrawPage(t, false);
  drawWindowOverlays(t);
  if (present) presentArea(t.host, t.surfaces, 0, kPanelTop, Surfaces::kWidth, kPanelRows);
}

void OpenWindow(const TextRoom& t) {
  if (t.page.windowShown) return;
  // The flag is set before the style check, so it holds in full-screen style too.
  t.page.windowShown = true;
  if (t.style.fullScreen) return;
  BuildPanel(t);
  DrawWindow(t, true);
}

void CloseWindow(const TextRoom& t, HeldFade* fade) {
  TextPage& p = t.page;
  // The cursor and page state are reset even when the window is already closed.
  p.column = 0;
  p.row = 0;
  p.colour = 0;
  p.wideSpacing = false;
  p.windowState = 0;
  if (!p.windowShown) return;
  Surfaces& s = t.surfaces;
  FrameStart(t.host, s.frameClock);
  // BlendLevel walks the three buffers together, so the fade runs only when they are the same
  // size; otherwise the scene is shown at once.
  if (fade != nullptr && s.window.pixels.size() == s.screen.pixels.size() &&
      s.scene.pixels.size() == s.screen.pixels.size()) {
    // The fade runs inside the command: a click only cuts it short.
    fade->begin();
    int alpha = 0;
    while (alpha < 256 && !fade->cutShort()) {
      BlendLevel(s.scene.pixels.data(), s.screen.pixels.data(), s.window.pixels.data(), alpha,
                 s.window.pixels.size() / 8);
      t.host.present(s.window, Rect{0, 0, s.window.width, s.window.height});
      // Alpha rises 8 per frame waited, never less than 8. A wait of 3 frames adds 24, so slow
      // frames shorten the fade instead of stretching it; at one frame per step it takes 32 steps.
      alpha += 8 * std::max(1, FrameWait(t.host, s.frameClock, 10));
    }
    fade->end();
  }
  // The fade ends on the same picture with or without fading: the scene on the whole screen.
  s.screen = s.scene;
  presentWhole(t);
  p.windowShown = false;
  p.empty = true;
}

void drawNewPage(const TextRoom& t) {
  if (t.style.fullScreen) {
    // windowState ends as 2 after a full-screen new page and as 1 after a window-style one.
    t.page.windowState = 2;
    darkenedScene(t);
    presentWhole(t);
    return;
  }
  if (!t.page.windowShown) {
    t.page.windowShown = true;
    BuildPanel(t);
    DrawWindow(t, false);
    presentWhole(t);
  } else {
    // A scene change may have invalidated the panel while the window stayed open.
    if (!t.window.panelBuilt) BuildPanel(t);
    copyRows(t.surfaces.screen, kPanelTop, t.surfaces.panel[kPanelImage], 0, kPanelRows);
    drawWindowOverlays(t);
    presentArea(t.host, t.surfaces, 0, kPanelTop, Surfaces::kWidth, kPanelRows);
  }
  t.page.windowState = 1;
}

void RebuildScreen(const TextRoom& t) {
  Surfaces& s = t.surfaces;
  if (t.style.fullScreen) {
    darkenedScene(t);
    if (t.style.fullScreenRedraw == 0)
      clearPageText(t.page, t.translation);
    else
      RedrawPage(t, false);
  } else {
    s.screen = s.scene;
  }
  // In full-screen style BuildPanel and DrawWindow both return at once, so only the darkened scene
  // is presented.
  BuildPanel(t);
  DrawWindow(t, false);
  presentWhole(t);
}

void HideWindow(const TextRoom& t) {
  t.window.hiddenScreen = t.surfaces.window;
  showSurface(t.host, t.surfaces, t.surfaces.scene);
}

void RestoreWindow(const TextRoom& t) {
  // Does nothing when no picture was kept.
  if (!t.window.hiddenScreen.empty()) showSurface(t.host, t.surfaces, t.window.hiddenScreen);
}

void DrawClickWaitIcon(const TextRoom& t) {
  const Surface& pic = t.surfaces.system.sysClickw;
  int& counter = t.window.clickFrame;
  // The counter wraps to 0 before it can overflow. The frame advances on every second call through
  // 16 pictures: counter 5 gives frame 2.
  counter = counter >= 0x7FFFFFFE ? 0 : counter + 1;
  const int frame = (counter / 2) & 15;
  Point at{760, 560};
  if (t.style.fullScreen) at = textCellPosition(true, t.page.column, t.page.row);
  // The picture holds the icon colours in its top 24 rows and per-channel opacity in the 24 below,
  // with frames side by side.
  if (pic.height < 2 * kIconSize || pic.width < (frame + 1) * kIconSize) return;
  const Surface& back = t.surfaces.screen;
  Surface& icon = t.surfaces.clickIcon;
  if (icon.width != kIconSize || icon.height != kIconSize) icon.resize(kIconSize, kIconSize);
  for (int r = 0; r < kIconSize; ++r) {
    // Where the icon overhangs the back buffer, the edge pixel is clamped and read in its place.
    const int y = std::clamp(at.y + r, 0, back.height - 1);
    const std::uint8_t* colour = pic.row(r) + frame * kIconSize * 3;
    const std::uint8_t* alpha = pic.row(kIconSize + r) + frame * kIconSize * 3;
    std::uint8_t* out = icon.row(r);
    for (int x = 0; x < kIconSize; ++x) {
      const int bx = std::clamp(at.x + x, 0, back.width - 1);
      const std::uint8_t* under = back.row(y) + bx * 3;
      for (int k = 0; k < 3; ++k) {
        const int a = alpha[x * 3 + k];
        // Both products are shifted down by 8, so full opacity gives colour * 255 / 256: colour
        // 255 comes out as 254.
        out[x * 3 + k] =
            std::uint8_t(((under[k] * (255 - a)) >> 8) + ((colour[x * 3 + k] * a) >> 8));
      }
    }
  }
  Surface& win = t.surfaces.window;
  // Clips the icon to the window; nothing is drawn when it lies wholly outside.
  const int x0 = std::max(0, at.x), y0 = std::max(0, at.y);
  const int x1 = std::min(win.width, at.x + kIconSize), y1 = std::min(win.height, at.y + kIconSize);
  if (x0 >= x1 || y0 >= y1) return;
  // The picture turns every other tick; on the ticks between, the window already holds
  // these pixels and showing them again would only cost the host a repaint.
  bool changed = false;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* to = win.row(y) + x0 * 3;
    const std::uint8_t* from = icon.row(y - at.y) + (x0 - at.x) * 3;
    const std::size_t bytes = std::size_t(x1 - x0) * 3;
    if (std::memcmp(to, from, bytes) == 0) continue;
    std::memcpy(to, from, bytes);
    changed = true;
  }
  if (changed) t.host.present(win, Rect{x0, y0, x1 - x0, y1 - y0});
}

}  // namespace torvan
