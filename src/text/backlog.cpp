#include "text/backlog.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "graphics/sprite_draw.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

constexpr int kListX = 150;
constexpr int kListTop = 10;
constexpr int kRowHeight = 19;
constexpr int kListWidth = 256;
constexpr int kTextHeight = 18;
constexpr int kBarX = 690;
constexpr int kBarTop = 10;
constexpr int kBarWidth = 32;
constexpr int kThumbX = 694;
// The darkened backdrop keeps 40/256 of the scene's brightness.
constexpr int kBackdropLevel = 40;

int lineCount(const Engine& e) {
  return e.log.count;
}

// The largest offset: the oldest line at the top row.
int maxOffset(const Engine& e) {
  return std::max(0, lineCount(e) - BacklogViewer::kRows);
}

void setOffset(Engine& e, int offset) {
  e.backlog.offset = std::clamp(offset, 0, maxOffset(e));
}

int rowAt(int y) {
  return (y - kListTop) / kRowHeight;
}

// The bar's columns; the arrows and the bar itself differ by y only.
bool onBar(Point p) {
  return p.x > kBarX && p.x < kBarX + kBarWidth;
}

bool overList(Point p) {
  return p.x >= kListX && p.x < kListX + kListWidth && p.y > 9 && p.y <= 560;
}

// The offset for a pointer at y on the bar: the top end shows the oldest lines.
void offsetFromBar(Engine& e, int y) {
  const int v = std::clamp(y - 40, 0, 500);
  setOffset(e, int(std::int64_t(lineCount(e) - BacklogViewer::kRows) * (500 - v) / 500));
}

// A part of the bar picture straight onto the window, as a highlight over the frame.
void showBarPart(Engine& e, int sx, int sy, int w, int h, int dy) {
  Surface& win = e.surfaces.window;
  const Rect r = copyRect(win, kBarX, dy, e.backlog.bar, sx, sy, w, h);
  if (r.w > 0) e.host.present(win, r);
}

// The list, the markers and the thumb over the backdrop.
void drawList(Engine& e, Surface& back) {
  BacklogViewer& v = e.backlog;
  copyRect(back, 0, 0, v.backdrop, 0, 0, v.backdrop.width, v.backdrop.height);
  for (std::string& name : v.rowVoices) name.clear();
  const int n = lineCount(e);
  const int first = BacklogFirstLine(e);
  for (int i = 0; i < BacklogViewer::kRows && first + i < n; ++i) {
    const std::string line = e.log.line(first + i);
    const int y = kListTop + kRowHeight * i;
    if (!line.empty() && line[0] == '@') {
      // The top row never offers a voice: its marker would stand half off the list.
      if (i == 0) continue;
      v.rowVoices[std::size_t(i)] = line.substr(1);
      DrawSideMasked(back, kListX, y, v.voiceMark);
    } else {
      DrawPlainText(e, back, kListX, y, line, kTextHeight, TextColour(0));
    }
  }
  if (n > BacklogViewer::kRows)
    DrawSideMasked(back, kThumbX, 530 - v.offset * 500 / (n - BacklogViewer::kRows), v.thumb);
}

// In or out of the backlog's screen mode, with nothing under the pointer; the tool strip
// is off while the viewer is open.
void setScreenMode(Engine& e, bool open) {
  BacklogViewer& v = e.backlog;
  v.drag = 0;
  v.highlight = 0;
  v.hoveredRow = -1;
  e.run.backlogOpen = open;
  e.run.gameMode = open ? kBacklog : kStory;
  e.applyToolStrip();
}

}  // namespace

int BacklogFirstLine(const Engine& e) {
  return std::max(0, lineCount(e) - e.backlog.offset - BacklogViewer::kRows);
}

bool OpenBacklog(Engine& e) {
  if (e.vars.sys[sys::kWindowAllowed] == 0) return false;
  BacklogViewer& v = e.backlog;
  PlaySoundCue(e.soundSystem(), "SSE09");
  Surfaces& s = e.surfaces;
  v.savedScreen = s.screen;
  v.backdrop.resize(Surfaces::kWidth, Surfaces::kHeight);
  Darken(s.scene, v.backdrop, kBackdropLevel);
  LoadNamedPicture(e.archives, "sys_bl_bar", v.bar);
  LoadNamedPicture(e.archives, "sys_bl_cur", v.thumb);
  LoadNamedPicture(e.archives, "sys_blVR", v.voiceMark);
  LoadNamedPicture(e.archives, "sys_blVR2", v.voiceMarkHovered);
  // The bar blended through its own alpha columns.
  constexpr int kAlphaColumn = 96;
  if (v.bar.width >= kAlphaColumn + kBarWidth) {
    for (int r = 0; r < v.bar.height && kBarTop + r < v.backdrop.height; ++r) {
      std::uint8_t* at = v.backdrop.row(kBarTop + r) + kBarX * 3;
      BlendMasked(at, v.bar.row(r), v.bar.row(r) + kAlphaColumn * 3, at, kBarWidth * 3 / 8);
    }
  }
  v.offset = 0;
  setScreenMode(e, true);
  DrawBacklog(e);
  return true;
}

void DrawBacklog(Engine& e) {
  drawList(e, e.surfaces.screen);
  ShowSurface(e.host, e.surfaces, e.surfaces.screen);
}

void BacklogMouseMove(Engine& e, Point p) {
  BacklogViewer& v = e.backlog;
  if (v.drag == 3) {
    const int before = v.offset;
    offsetFromBar(e, p.y);
    if (v.offset != before) DrawBacklog(e);
    return;
  }
  if (v.drag != 0) return;
  const int arrow = onBar(p) && p.y >= 10 && p.y < 30    ? 1
                    : onBar(p) && p.y > 561 && p.y < 580 ? 2
                                                         : 0;
  // Straight from one arrow to the other the first one is let go too.
  if (arrow != 0 && v.highlight != 0 && v.highlight != arrow) DrawBacklog(e);
  if (arrow == 1) {
    showBarPart(e, 32, 0, 32, 20, kBarTop);
    v.highlight = 1;
  } else if (arrow == 2) {
    showBarPart(e, 32, 552, 32, 18, 562);
    v.highlight = 2;
  } else if (v.highlight != 0) {
    DrawBacklog(e);
    v.highlight = 0;
  }
  if (overList(p)) {
    const int row = rowAt(p.y);
    if (row == v.hoveredRow) return;
    v.hoveredRow = row;
    DrawBacklog(e);
    if (row >= 0 && row < BacklogViewer::kRows && !v.rowVoices[std::size_t(row)].empty()) {
      const int y = kListTop + kRowHeight * row;
      DrawSideMasked(e.surfaces.screen, kListX, y, v.voiceMarkHovered);
      PresentArea(e.host, e.surfaces, kListX, y, kListWidth, kRowHeight);
    }
  } else if (v.hoveredRow != -1) {
    v.hoveredRow = -1;
    DrawBacklog(e);
  }
}

void BacklogMouseDown(Engine& e, Point p, bool rightButton) {
  BacklogViewer& v = e.backlog;
  if (rightButton) {
    CloseBacklog(e);
    return;
  }
  if (onBar(p)) {
    if (p.y > 9 && p.y < 30) {
      setOffset(e, v.offset + 2);
      v.drag = 1;
      DrawBacklog(e);
    } else if (p.y >= 560 && p.y < 580) {
      setOffset(e, v.offset - 2);
      v.drag = 2;
      DrawBacklog(e);
    } else if (p.y >= 30 && p.y < 560) {
      v.drag = 3;
      offsetFromBar(e, p.y);
      DrawBacklog(e);
    }
    return;
  }
  if (p.x >= kListX && p.x <= 245 && p.y >= kListTop && p.y <= 560) {
    const int row = rowAt(p.y);
    if (row < BacklogViewer::kRows && !v.rowVoices[std::size_t(row)].empty())
      PlaySoundCue(e.soundSystem(), v.rowVoices[std::size_t(row)]);
  }
}

void BacklogMouseUp(Engine& e) {
  e.backlog.drag = 0;
}

void BacklogWheel(Engine& e, int delta) {
  setOffset(e, e.backlog.offset + (delta > 0 ? 4 : -4));
  DrawBacklog(e);
}

void CloseBacklog(Engine& e) {
  BacklogViewer& v = e.backlog;
  e.surfaces.screen = v.savedScreen;
  ShowSurface(e.host, e.surfaces, e.surfaces.screen);
  // The pictures are loaded again at the next opening.
  v.savedScreen = Surface{};
  v.backdrop = Surface{};
  v.bar = v.thumb = v.voiceMark = v.voiceMarkHovered = Surface{};
  setScreenMode(e, false);
}

}  // namespace torvan
