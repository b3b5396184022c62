#include "text/backlog.h"

#include <algorithm>

#include "graphics/blend.h"
#include "graphics/present.h"
#include "graphics/sprite_draw.h"
#include "text/glyph_draw.h"
#include "text/text_room.h"
#include "text/translated_log.h"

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
constexpr int kListHeight = BacklogViewer::kRows * kRowHeight;

// Entries in a translation: the translation a little smaller than the window's text,
// as wide as the list up to the bar; the original rows below it smaller still and grey.
constexpr int kTranslationPixels = 17;
constexpr int kTranslationWidth = kBarX - kListX - 10;
constexpr int kOriginalHeight = 14;
constexpr int kOriginalRow = 16;
constexpr Rgb kOriginalColour{150, 150, 150};
constexpr int kEntryGap = 4;

using Entry = BacklogViewer::Entry;

int lastLine(const Entry& e) {
  return e.first + e.lines - 1;
}

// The entry that shows log line `line`.
std::size_t entryOf(const BacklogViewer& v, int line) {
  auto after = std::upper_bound(v.entries.begin(), v.entries.end(), line,
                                [](int l, const Entry& e) { return l < e.first; });
  return after == v.entries.begin() ? 0 : std::size_t(after - v.entries.begin() - 1);
}

// The entries on screen, from the one holding the bottom line upwards as long as they
// fit whole: [first, last].
std::pair<std::size_t, std::size_t> shownEntries(const BacklogViewer& v, const TextLog& log) {
  const std::size_t last = entryOf(v, log.count - 1 - v.offset);
  std::size_t first = last;
  int height = v.entries[last].height;
  while (first > 0 && int(last - first) + 1 < BacklogViewer::kRows &&
         height + v.entries[first - 1].height <= kListHeight)
    height += v.entries[--first].height;
  return {first, last};
}

// The largest offset: the oldest line at the top row.
int maxOffset(const TextRoom& t) {
  const BacklogViewer& v = t.backlog;
  if (v.entries.empty()) return std::max(0, t.log.count - BacklogViewer::kRows);
  // The most entries from the oldest that fit the list.
  std::size_t last = 0;
  int height = v.entries[0].height;
  while (last + 1 < v.entries.size() && int(last) + 1 < BacklogViewer::kRows &&
         height + v.entries[last + 1].height <= kListHeight)
    height += v.entries[++last].height;
  return std::max(0, t.log.count - 1 - lastLine(v.entries[last]));
}

// With entries the offset stops where an entry ends; a step towards older lines that
// ends inside the entry at the bottom goes on to the one above it.
void setOffset(const TextRoom& t, int offset) {
  BacklogViewer& v = t.backlog;
  const int before = v.offset;
  v.offset = std::clamp(offset, 0, maxOffset(t));
  if (v.entries.empty()) return;
  const int bottom = t.log.count - 1;
  std::size_t at = entryOf(v, bottom - v.offset);
  int snapped = bottom - lastLine(v.entries[at]);
  if (v.offset > before && snapped == before && at > 0)
    snapped = bottom - lastLine(v.entries[--at]);
  v.offset = std::clamp(snapped, 0, maxOffset(t));
}

int rowAt(const BacklogViewer& v, int y) {
  if (v.entries.empty()) return (y - kListTop) / kRowHeight;
  int row = 0;
  while (row < v.shownRows && y >= v.rowTops[std::size_t(row + 1)]) ++row;
  return row;
}

int rowTop(const BacklogViewer& v, int row) {
  return v.entries.empty() ? kListTop + kRowHeight * row : v.rowTops[std::size_t(row)];
}

// Each log line the pack translates laid out once, as the viewer opens.
void layOutEntries(const TextRoom& t) {
  BacklogViewer& v = t.backlog;
  v.entries.clear();
  TranslationState& tr = t.translation;
  if (!tr.pack || !tr.font) return;
  const LoggedEntries& byText = keptLoggedEntries(tr.loggedEntries, *tr.pack, t.names);
  for (const LogLine& line : translatedLog(t.log, *tr.pack, byText)) {
    Entry e{line.first, line.rows, !line.translation.empty(), {}, kRowHeight};
    if (e.translated) {
      const MarkedText text = parseMarkup(line.translation, 0, t.names);
      e.translation =
          tr.font->layOut(std::span(&text, 1), kTranslationWidth, 1 << 20, kTranslationPixels);
      int height = e.translation.lines * e.translation.lineHeight;
      if (tr.backlogShowsOriginal) height += e.lines * kOriginalRow;
      e.height = std::max(kRowHeight, height + kEntryGap);
    }
    v.entries.push_back(std::move(e));
  }
}

// The bar's columns; the arrows and the bar itself differ by y only.
bool onBar(Point p) {
  return p.x > kBarX && p.x < kBarX + kBarWidth;
}

bool overList(Point p) {
  return p.x >= kListX && p.x < kListX + kListWidth && p.y > 9 && p.y <= 560;
}

// The offset for a pointer at y on the bar: the top end shows the oldest lines.
void offsetFromBar(const TextRoom& t, int y) {
  const int v = std::clamp(y - 40, 0, 500);
  // A place on the bar rather than a step: set first, so no entry is stepped over.
  t.backlog.offset = int(std::int64_t(maxOffset(t)) * (500 - v) / 500);
  setOffset(t, t.backlog.offset);
}

// A part of the bar picture straight onto the window, as a highlight over the frame.
void showBarPart(const TextRoom& t, int sx, int sy, int w, int h, int dy) {
  Surface& win = t.surfaces.window;
  const Rect r = copyRect(win, kBarX, dy, t.backlog.bar, sx, sy, w, h);
  if (r.w > 0) t.host.present(win, r);
}

// The list, the markers and the thumb over the backdrop.
void drawList(const TextRoom& t, Surface& back) {
  BacklogViewer& v = t.backlog;
  copyRect(back, 0, 0, v.backdrop, 0, 0, v.backdrop.width, v.backdrop.height);
  for (std::string& name : v.rowVoices) name.clear();
  const int n = t.log.count;
  const int first = backlogFirstLine(v, t.log);
  for (int i = 0; i < BacklogViewer::kRows && first + i < n; ++i) {
    const std::string line = t.log.line(first + i);
    const int y = kListTop + kRowHeight * i;
    if (!line.empty() && line[0] == '@') {
      // The top row never offers a voice: its marker would stand half off the list.
      if (i == 0) continue;
      v.rowVoices[std::size_t(i)] = line.substr(1);
      DrawSideMasked(back, kListX, y, v.voiceMark);
    } else {
      drawPlainText(t.glyphs, back, kListX, y, line, kTextHeight, textColour(0));
    }
  }
  if (n > BacklogViewer::kRows)
    DrawSideMasked(back, kThumbX, 530 - v.offset * 500 / (n - BacklogViewer::kRows), v.thumb);
}

// The list in a translation: whole entries from the top, each translated line over its
// original rows.
void drawEntries(const TextRoom& t, Surface& back) {
  BacklogViewer& v = t.backlog;
  copyRect(back, 0, 0, v.backdrop, 0, 0, v.backdrop.width, v.backdrop.height);
  for (std::string& name : v.rowVoices) name.clear();
  const auto [first, last] = shownEntries(v, t.log);
  v.shownFirst = v.entries[first].first;
  v.shownRows = int(last - first) + 1;
  int y = kListTop;
  for (int i = 0; i < v.shownRows; ++i) {
    const Entry& e = v.entries[first + std::size_t(i)];
    v.rowTops[std::size_t(i)] = y;
    const std::string line = t.log.line(e.first);
    if (e.translated) {
      t.translation.font->draw(e.translation, e.translation.characters, back, {kListX, y});
      if (t.translation.backlogShowsOriginal) {
        const int below = y + e.translation.lines * e.translation.lineHeight;
        for (int r = 0; r < e.lines; ++r)
          drawPlainText(t.glyphs, back, kListX, below + r * kOriginalRow, t.log.line(e.first + r),
                        kOriginalHeight, kOriginalColour);
      }
    } else if (!line.empty() && line[0] == '@') {
      if (i != 0) {
        v.rowVoices[std::size_t(i)] = line.substr(1);
        DrawSideMasked(back, kListX, y, v.voiceMark);
      }
    } else {
      drawPlainText(t.glyphs, back, kListX, y, line, kTextHeight, textColour(0));
    }
    y += e.height;
  }
  std::fill(v.rowTops.begin() + v.shownRows, v.rowTops.end(), y);
  if (const int most = maxOffset(t); most > 0)
    DrawSideMasked(back, kThumbX, 530 - v.offset * 500 / most, v.thumb);
}

// Nothing under the pointer and nothing held.
void letGo(BacklogViewer& v) {
  v.drag = 0;
  v.highlight = 0;
  v.hoveredRow = -1;
}

}  // namespace

int backlogFirstLine(const BacklogViewer& v, const TextLog& log) {
  if (!v.entries.empty()) return v.shownFirst;
  return std::max(0, log.count - v.offset - BacklogViewer::kRows);
}

void openBacklogView(const TextRoom& t) {
  BacklogViewer& v = t.backlog;
  Surfaces& s = t.surfaces;
  v.savedScreen = s.screen;
  v.backdrop.resize(Surfaces::kWidth, Surfaces::kHeight);
  Darken(s.scene, v.backdrop, kBackdropLevel);
  // The bar blended through its own alpha columns.
  constexpr int kAlphaColumn = 96;
  if (v.bar.width >= kAlphaColumn + kBarWidth) {
    for (int r = 0; r < v.bar.height && kBarTop + r < v.backdrop.height; ++r) {
      std::uint8_t* at = v.backdrop.row(kBarTop + r) + kBarX * 3;
      BlendMasked(at, v.bar.row(r), v.bar.row(r) + kAlphaColumn * 3, at, kBarWidth * 3 / 8);
    }
  }
  v.offset = 0;
  letGo(v);
  layOutEntries(t);
  v.shownFirst = 0;
}

void DrawBacklog(const TextRoom& t) {
  if (t.backlog.entries.empty())
    drawList(t, t.surfaces.screen);
  else
    drawEntries(t, t.surfaces.screen);
  showSurface(t.host, t.surfaces, t.surfaces.screen);
}

void BacklogMouseMove(const TextRoom& t, Point p) {
  BacklogViewer& v = t.backlog;
  if (v.drag == 3) {
    const int before = v.offset;
    offsetFromBar(t, p.y);
    if (v.offset != before) DrawBacklog(t);
    return;
  }
  if (v.drag != 0) return;
  const int arrow = onBar(p) && p.y >= 10 && p.y < 30    ? 1
                    : onBar(p) && p.y > 561 && p.y < 580 ? 2
                                                         : 0;
  // Straight from one arrow to the other the first one is let go too.
  if (arrow != 0 && v.highlight != 0 && v.highlight != arrow) DrawBacklog(t);
  if (arrow == 1) {
    showBarPart(t, 32, 0, 32, 20, kBarTop);
    v.highlight = 1;
  } else if (arrow == 2) {
    showBarPart(t, 32, 552, 32, 18, 562);
    v.highlight = 2;
  } else if (v.highlight != 0) {
    DrawBacklog(t);
    v.highlight = 0;
  }
  if (overList(p)) {
    const int row = rowAt(v, p.y);
    if (row == v.hoveredRow) return;
    v.hoveredRow = row;
    DrawBacklog(t);
    if (row >= 0 && row < BacklogViewer::kRows && !v.rowVoices[std::size_t(row)].empty()) {
      const int y = rowTop(v, row);
      DrawSideMasked(t.surfaces.screen, kListX, y, v.voiceMarkHovered);
      presentArea(t.host, t.surfaces, kListX, y, kListWidth, kRowHeight);
    }
  } else if (v.hoveredRow != -1) {
    v.hoveredRow = -1;
    DrawBacklog(t);
  }
}

std::string BacklogMouseDown(const TextRoom& t, Point p) {
  BacklogViewer& v = t.backlog;
  if (onBar(p)) {
    if (p.y > 9 && p.y < 30) {
      setOffset(t, v.offset + 2);
      v.drag = 1;
      DrawBacklog(t);
    } else if (p.y >= 560 && p.y < 580) {
      setOffset(t, v.offset - 2);
      v.drag = 2;
      DrawBacklog(t);
    } else if (p.y >= 30 && p.y < 560) {
      v.drag = 3;
      offsetFromBar(t, p.y);
      DrawBacklog(t);
    }
    return {};
  }
  if (p.x >= kListX && p.x <= 245 && p.y >= kListTop && p.y <= 560) {
    const int row = rowAt(v, p.y);
    if (row >= 0 && row < BacklogViewer::kRows) return v.rowVoices[std::size_t(row)];
  }
  return {};
}

void BacklogMouseUp(BacklogViewer& v) {
  v.drag = 0;
}

void BacklogWheel(const TextRoom& t, int delta) {
  setOffset(t, t.backlog.offset + (delta > 0 ? 4 : -4));
  DrawBacklog(t);
}

void closeBacklogView(const TextRoom& t) {
  BacklogViewer& v = t.backlog;
  t.surfaces.screen = v.savedScreen;
  showSurface(t.host, t.surfaces, t.surfaces.screen);
  // The pictures are loaded again at the next opening.
  v.savedScreen = Surface{};
  v.backdrop = Surface{};
  v.bar = v.thumb = v.voiceMark = v.voiceMarkHovered = Surface{};
  v.entries.clear();
  letGo(v);
}

}  // namespace torvan
