/*
 * Draws Shift-JIS message text on the engine's surfaces through a GlyphRenderer. Fixed-cell
 * drawing goes from drawCharacter to GlyphRenderer::render, which takes the glyph from the cache
 * or rasterises it, and then to DrawGlyph. Runs place each character 16 pixels per byte.
 * Proportional text is turned into code points and handed to the font's plain drawing. Drawing
 * writes the back buffer, and presentArea afterwards copies the touched rectangle to the window.
 */
#include "text/glyph_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/sjis.h"
#include "graphics/present.h"
#include "text/page_text.h"
#include "text/text_room.h"

namespace torvan {

namespace {

std::size_t charLength(std::string_view s, std::size_t i) {
  // A lead byte in the last position counts as one byte, so a cut-off pair is never read past the
  // end.
  return isSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

std::string_view untilNul(std::string_view s) {
  return s.substr(0, std::min(s.find('\0'), s.size()));
}

std::u32string codePoints(std::string_view sjis) {
  const std::string utf8 = sjisToUtf8(sjis);
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte; a stray continuation byte stands alone. E.g.
    // E3 81 82 gives 0x03, then 0xC1, then 0x3042.
    int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text yields its lead byte alone.
    if (i + std::size_t(n) > utf8.size()) n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += std::size_t(n);
  }
  return out;
}

void appendRange(std::string& out, unsigned from, unsigned to) {
  // Each code is pushed as two bytes, high byte first. E.g. hiragana 0x829F..0x82F1 gives 83
  // characters, and katakana 0x8340..0x8396 gives 86 once 0x837F is skipped.
  for (unsigned c = from; c <= to; ++c) {
    // 0x7F is no trail byte in Shift-JIS: the katakana block jumps over it.
    if ((c & 0xFF) == 0x7F) continue;
    out.push_back(char(c >> 8));
    out.push_back(char(c & 0xFF));
  }
}

}  // namespace

void RebuildGlyphCache(GlyphRenderer& glyphs, const GlyphFace& face) {
  // Opening clears the cache before pre-rendering, so the pre-rendered glyphs come from the new
  // face.
  openGlyphFont(glyphs, face);
  preRenderCommonGlyphs(glyphs);
}

void openGlyphFont(GlyphRenderer& glyphs, const GlyphFace& face) {
  glyphs.font.open(face.name, face.points, face.bold);
  // Masks cached from the previous face or size would otherwise be drawn with the new one.
  glyphs.cache.clear();
}

void preRenderCommonGlyphs(GlyphRenderer& r) {
  std::string common;
  appendRange(common, 0x829F, 0x82F1);  // hiragana
  appendRange(common, 0x8340, 0x8396);  // katakana
  appendRange(common, 0x824F, 0x8258);  // full-width digits
  // Ideographic space 「 」 （ ） … 。 、 ・ ！ ？ 日 『 』
  for (unsigned c : {0x8140u, 0x8175u, 0x8176u, 0x8169u, 0x816Au, 0x8163u, 0x8142u, 0x8141u,
                     0x8145u, 0x8149u, 0x8148u, 0x93FAu, 0x8177u, 0x8178u})
    appendRange(common, c, c);
  // Each two-byte slice goes through render, which caches it for later draws.
  for (std::size_t i = 0; i + 1 < common.size(); i += 2)
    r.render(std::string_view(common).substr(i, 2));
}

int measurePlainText(GlyphRenderer& glyphs, std::string_view sjis, int pixelHeight) {
  return glyphs.font.measurePlain(codePoints(untilNul(sjis)), pixelHeight);
}

void drawCharacter(GlyphRenderer& glyphs, Surface& target, int x, int y, std::string_view character,
                   int colour) {
  if (character.empty()) return;
  glyphs.render(character);
  glyphs.colour = colour & 7;
  DrawGlyph(glyphs, target, x, y, colour, glyphs.highContrast);
}

void DrawGlyphToScreen(const TextRoom& t, int x, int y, std::string_view character, int colour) {
  drawCharacter(t.glyphs, t.surfaces.screen, x, y, character, colour);
  presentArea(t.host, t.surfaces, x, y, kCellWidth + 1, kCellHeight);
}

void DrawTextRun(GlyphRenderer& glyphs, std::string_view text, int x0, Surface& target, int colour,
                 int y) {
  text = untilNul(text);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = charLength(text, i);
    // Placement counts bytes, not characters. E.g. a two-byte character then an ASCII one at x0 =
    // 0 go to x 16 and 48.
    drawCharacter(glyphs, target, x0 + 16 * int(i + 1), y, text.substr(i, len), colour);
    i += len;
  }
}

void DrawTextCentred(GlyphRenderer& glyphs, std::string_view text, int centreX, Surface& target,
                     int colour, int y) {
  text = untilNul(text);
  // Half of 16 per byte. E.g. four bytes centred on 320 give x0 = 288, so the characters land at
  // 304 and 336.
  DrawTextRun(glyphs, text, centreX - 8 * int(text.size()), target, colour, y);
}

void DrawSpeakerName(const TextRoom& t, std::string_view text, int colour) {
  DrawTextRun(t.glyphs, text, 48, t.surfaces.screen, colour, 428);
  presentArea(t.host, t.surfaces, 48, 428, 200, 32);
}

void DrawRuby(const TextRoom& t, std::string_view text) {
  if (pageIsTranslated(t.translation)) return;  // proportional text has no ruby
  TextPage& p = t.page;
  // This writes the page's position: ruby before any text moves the page itself to row 1.
  if (p.column == 0 && p.row == 0) p.row = 1;
  // Ruby sits 41 pixels per row and 16 per column. E.g. column 10, row 2 gives (211, 506). Column
  // 0 moves to x 83, and column 42 or later also drops y by one row step.
  int x = 51 + 16 * p.column, y = 424 + 41 * p.row;
  if (p.column == 0) x = 83;
  if (p.column >= 42) {
    x = 83;
    y = 465 + 41 * p.row;
  }
  // Ruby is 9 pixels high in text colour 0; the returned width sizes the presented area.
  const int w = drawPlainText(t.glyphs, t.surfaces.screen, x, y, text, 9, textColour(0));
  presentArea(t.host, t.surfaces, x, y, w + 1, 12);
}

void drawGridText(const TextRoom& t, const TextPage::Grid& grid, const TextPage::Grid* colours,
                  int colour, bool full, bool present) {
  // Window style draws rows 1..3 over 44 columns; full-screen text draws rows 0..15 over 40.
  const int firstRow = full ? 0 : 1, lastRow = full ? 15 : 3, columns = full ? 40 : 44;
  for (int row = firstRow; row <= lastRow; ++row) {
    const auto& g = grid[std::size_t(row)];
    for (int c = 0; c < columns; ++c) {
      const std::uint8_t b = g[std::size_t(c)];
      if (b == 0) continue;
      const bool two = (b & 0x80) && c + 1 < TextPage::kColumns && isSjisLead(b);
      const std::string_view ch(reinterpret_cast<const char*>(&g[std::size_t(c)]), two ? 2 : 1);
      const Point cell = textCellPosition(full, c, row);
      drawCharacter(t.glyphs, t.surfaces.screen, cell.x, cell.y, ch,
                    colours ? (*colours)[std::size_t(row)][std::size_t(c)] : colour);
      if (present) presentArea(t.host, t.surfaces, cell.x, cell.y, kCellWidth + 1, kCellHeight);
      if (two) ++c;
    }
  }
}

void RedrawPage(const TextRoom& t, bool present) {
  const TextPage& p = t.page;
  // A page that redrawTranslatedPage has drawn ends here, as does an empty page.
  if (p.empty || redrawTranslatedPage(t, present)) return;
  const bool full = t.style.fullScreen;
  if (!full) {
    // The speaker name is drawn only in window style.
    DrawTextRun(t.glyphs, untilNul(std::string_view(p.speaker.data(), p.speaker.size())), 48,
                t.surfaces.screen, 0, 428);
    if (present) presentArea(t.host, t.surfaces, 48, 428, 200, 32);
  }
  drawGridText(t, p.grid, &p.colours, 0, full, present);
}

int drawPlainText(GlyphRenderer& glyphs, Surface& target, int x, int y, std::string_view sjis,
                  int pixelHeight, Rgb colour) {
  return glyphs.font.drawPlain(target, x, y, codePoints(untilNul(sjis)), pixelHeight, colour);
}

}  // namespace torvan
