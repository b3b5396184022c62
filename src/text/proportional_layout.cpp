// Shaping, breaking and drawing translated text. A paragraph is shaped whole, run by run
// (a run changes italics, colour or face: what the pack's face lacks is set in the
// fallback) with the paragraph as HarfBuzz's context, then broken
// greedily: the line takes glyphs until the next one would pass the right edge, and ends
// at the last opportunity libunibreak allowed. Spaces at a line's end hang past the edge.
#include "text/proportional_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#if TORVAN_NO_TRANSLATIONS
// A build without translation packs lays no translated text out; its layout breaks
// only after spaces, and libunibreak is not linked.
namespace {
// Marks a byte after which a break is allowed; the loop in layOut sets it only on spaces in this
// build, and breakAllowedAfter compares against it.
constexpr char LINEBREAK_ALLOWBREAK = 1;
}
#else
#include <linebreak.h>
#endif

#include <algorithm>
#include <map>
#include <mutex>

#include "text/glyph_font.h"

namespace torvan {

namespace {

// The rows of the grid: window style rows 1..3 at 41 pixels from y 432, columns 2..43 of
// 16 pixels from x 48; full-screen text rows 0..15 at 36 pixels from 32, 40 columns of 18.
constexpr Rect kWindowArea{48 + 2 * 16, 432 + 41, 42 * 16, 3 * 41};
// 40 columns of 18 and 16 rows of 36 make a 720 x 576 area whose top-left is the grid's cell (0,
// 0).
constexpr Rect kFullScreenArea{32, 32, 40 * 18, 16 * 36};

// Advance and offsets are HarfBuzz positions in 1/64 pixel, as the >> 6 in placeLine reads them.
struct ShapedGlyph {
  std::uint32_t index;
  std::uint32_t cluster;  // byte in the paragraph
  hb_position_t advance, xOffset, yOffset;
  int colour;
  bool italic;
  bool fallback;
};

// A glyph's coverage bitmap, width x rows bytes row by row, with FreeType's bearing; a glyph that
// failed to load keeps width and rows 0, so blend draws nothing.
struct Rendered {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> coverage;
};

// Decodes the UTF-8 sequence at `at`, dropping bytes past the text's end: C3 A9 gives 0x03 << 6 |
// 0x29 = 0xE9. A stray continuation byte decodes as its own value.
char32_t decodeAt(const std::string& text, std::size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  for (int i = 1; i <= extra && at + std::size_t(i) < text.size(); ++i)
    c = (c << 6) | (static_cast<unsigned char>(text[at + std::size_t(i)]) & 0x3F);
  return c;
}

// Any byte below 0xC0, continuation bytes included, counts as one, so a scan over broken UTF-8
// still moves forward.
std::size_t utf8Length(unsigned char b) {
  return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// Spaces hang past the right edge and never force a break; the ideographic space and the tab count
// too.
bool isSpace(char32_t c) {
  return c == ' ' || c == 0x3000 || c == '\t';
}

// The target holds 3 bytes per pixel in B, G, R order. Each channel moves toward the colour by the
// coverage: p = 0, colour 255, a = 128 gives 128. Pixels outside the surface are skipped.
void blend(Surface& target, const Rendered& g, int x, int y, Rgb colour) {
  for (int r = 0; r < g.rows; ++r) {
    const int ty = y + r;
    if (ty < 0 || ty >= target.height) continue;
    std::uint8_t* row = target.row(ty);
    for (int c = 0; c < g.width; ++c) {
      const int tx = x + c;
      const int a = g.coverage[std::size_t(r * g.width + c)];
      if (tx < 0 || tx >= target.width || a == 0) continue;
      std::uint8_t* p = row + tx * 3;
      p[0] = std::uint8_t(p[0] + (colour.b - p[0]) * a / 255);
      p[1] = std::uint8_t(p[1] + (colour.g - p[1]) * a / 255);
      p[2] = std::uint8_t(p[2] + (colour.r - p[2]) * a / 255);
    }
  }
}

}  // namespace

Rect proportionalTextArea(bool fullScreenText) {
  return fullScreenText ? kFullScreenArea : kWindowArea;
}

// About a tenth smaller but at least one pixel and never below 1: 20 gives 20 - 2 = 18, 5 gives 4,
// 1 stays 1.
int oneSizeSmaller(int pixels) {
  return std::max(1, pixels - std::max(1, (pixels + 5) / 10));
}

// Owns the FreeType library, both faces and their HarfBuzz fonts; the destructor frees each
// HarfBuzz font before the face it was made from, and the library last.
struct ProportionalFont::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  // The face for what `face` lacks, and its file.
  FT_Face fallbackFace = nullptr;
  hb_font_t* fallbackFont = nullptr;
  std::string fallbackPath;
  hb_buffer_t* buffer = nullptr;
  int pixels = 0;
  // Rendered glyphs by (size, face, italic, index): a page draws the same glyphs at every
  // revealed character.
  std::map<std::uint64_t, Rendered> cache;

  void dropFallback() {
    if (fallbackFont) hb_font_destroy(fallbackFont);
    if (fallbackFace) FT_Done_Face(fallbackFace);
    fallbackFont = nullptr;
    fallbackFace = nullptr;
    fallbackPath.clear();
  }
  ~Impl() {
    if (buffer) hb_buffer_destroy(buffer);
    dropFallback();
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// A failure returns nothing, and the Impl destructor frees what was already opened.
std::unique_ptr<ProportionalFont> ProportionalFont::open(const std::string& path) {
#if !TORVAN_NO_TRANSLATIONS
  static std::once_flag once;
  std::call_once(once, [] { init_linebreak(); });
#endif
  std::unique_ptr<ProportionalFont> out(new ProportionalFont);
  out->impl_ = std::make_unique<Impl>();
  Impl& i = *out->impl_;
  if (FT_Init_FreeType(&i.library) != 0) return nullptr;
  if (FT_New_Face(i.library, path.c_str(), 0, &i.face) != 0 || !i.face) {
    // FreeType may leave the pointer set on failure; clearing it keeps the destructor from freeing
    // it.
    i.face = nullptr;
    return nullptr;
  }
  if (!FT_IS_SCALABLE(i.face)) return nullptr;
  i.buffer = hb_buffer_create();
  // The size is set before the HarfBuzz font exists, so the font takes its scale from the face's
  // 20-pixel size; setSize then skips hb_ft_font_changed because the font is still null.
  out->setSize(20);
  i.font = hb_ft_font_create_referenced(i.face);
  return out;
}

ProportionalFont::~ProportionalFont() = default;

bool ProportionalFont::setFallback(const std::string& path) {
  Impl& i = *impl_;
  // Asking again for the loaded fallback keeps its cached glyphs.
  if (path == i.fallbackPath && i.fallbackFont) return true;
  i.dropFallback();
  // Glyph indices of the old fallback would name other glyphs in the new one.
  std::erase_if(i.cache, [](const auto& entry) { return (entry.first >> 33 & 1) != 0; });
  FT_Face face = nullptr;
  if (path.empty() || FT_New_Face(i.library, path.c_str(), 0, &face) != 0 || !face) return false;
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return false;
  }
  i.fallbackFace = face;
  // The new face takes the current size, so its runs sit on the same scale as the main face's.
  if (i.pixels > 0) FT_Set_Pixel_Sizes(face, 0, FT_UInt(i.pixels));
  i.fallbackFont = hb_ft_font_create_referenced(face);
  i.fallbackPath = path;
  return true;
}

// Resizes both faces and has their HarfBuzz fonts reread the scale; the same size does nothing,
// which keeps the repeated calls from drawGlyphs cheap.
void ProportionalFont::setSize(int pixels) {
  Impl& i = *impl_;
  if (i.pixels == pixels) return;
  FT_Set_Pixel_Sizes(i.face, 0, FT_UInt(pixels));
  if (i.font) hb_ft_font_changed(i.font);
  if (i.fallbackFace) {
    FT_Set_Pixel_Sizes(i.fallbackFace, 0, FT_UInt(pixels));
    hb_ft_font_changed(i.fallbackFont);
  }
  i.pixels = pixels;
}

PageLayout ProportionalFont::layOut(std::span<const MarkedText> paragraphs, int width, int height,
                                    int pixels, int spacing) {
  setSize(pixels);
  Impl& im = *impl_;
  PageLayout out;
  out.pixelSize = pixels;
  // FreeType metrics are in 1/64 pixel: a 24-pixel line height at spacing 120 gives 24 * 120 / 100
  // = 28.
  out.lineHeight = std::max(1, int(im.face->size->metrics.height >> 6) * spacing / 100);
  const int ascent = int(im.face->size->metrics.ascender >> 6);
  const hb_position_t maxWidth = hb_position_t(width) * 64;
  // Set when a line had to be cut inside a word, which makes the layout count as not fitting even
  // if it fits the area.
  bool brokeWord = false;

  for (const MarkedText& paragraph : paragraphs) {
    std::string text;
    // HarfBuzz gets the whole paragraph as context, and glyph clusters are byte offsets into this
    // string.
    for (const TextRun& run : paragraph.runs) text += run.text;
    // The reveal count at each byte.
    std::vector<std::size_t> characterAt(text.size() + 1, 0);
    // The character count before each byte, counting bytes that are not continuations: for "é a"
    // (C3 A9 20 61) it is 0, 1, 1, 2, 3.
    for (std::size_t b = 0, n = 0; b <= text.size(); ++b) {
      characterAt[b] = n;
      if (b < text.size() && (static_cast<unsigned char>(text[b]) & 0xC0) != 0x80) ++n;
    }
    // One entry per byte; an entry says whether a line may break after that byte.
    std::vector<char> breaks(text.size());
#if TORVAN_NO_TRANSLATIONS
    for (std::size_t b = 0; b < text.size(); ++b)
      if (text[b] == ' ') breaks[b] = LINEBREAK_ALLOWBREAK;
#else
    if (!text.empty())
      set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), nullptr,
                          breaks.data());
#endif

    std::vector<ShapedGlyph> glyphs;
    // Shapes bytes [from, to) of the paragraph in one face and appends the glyphs; the surrounding
    // text goes in as context, so joining and kerning see the neighbouring characters.
    auto shape = [&](std::size_t from, std::size_t to, const TextRun& run, bool fallback) {
      hb_buffer_clear_contents(im.buffer);
      hb_buffer_add_utf8(im.buffer, text.data(), int(text.size()), unsigned(from), int(to - from));
      hb_buffer_guess_segment_properties(im.buffer);
      hb_shape(fallback ? im.fallbackFont : im.font, im.buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(im.buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(im.buffer, &count);
      for (unsigned g = 0; g < count; ++g)
        glyphs.push_back({info[g].codepoint, info[g].cluster, pos[g].x_advance, pos[g].x_offset,
                          pos[g].y_offset, run.colour, run.italic, fallback});
    };
    // Whether c is set in the fallback face; a mark, a joiner or a control stays with the
    // character before it, so that a cluster is never shaped half in each face.
    auto inFallback = [&](char32_t c, bool before) {
      if (!im.fallbackFont) return false;
      const hb_unicode_general_category_t kind =
          hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
      if (c < 0x20 || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
          kind == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
          kind == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
          kind == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK)
        return before;
      // Only a character the main face lacks and the fallback has goes to the fallback; one
      // neither face has stays in the main face as glyph 0.
      return FT_Get_Char_Index(im.face, c) == 0 && FT_Get_Char_Index(im.fallbackFace, c) != 0;
    };
    std::size_t runStart = 0;
    for (const TextRun& run : paragraph.runs) {
      // A run is shaped in pieces, each in the face that has its characters.
      const std::size_t runEnd = runStart + run.text.size();
      // A step never passes the run's end, so a multi-byte character split across runs is not read
      // into the next run.
      auto step = [&](std::size_t b) {
        return std::min(runEnd, b + utf8Length(static_cast<unsigned char>(text[b])));
      };
      for (std::size_t b = runStart; b < runEnd;) {
        const std::size_t from = b;
        // Consecutive characters in the same face form one piece: in "Hi 太郎", with a Latin main
        // face, "Hi " and "太郎" are shaped separately.
        const bool fallback = inFallback(decodeAt(text, b), false);
        for (b = step(b); b < runEnd && inFallback(decodeAt(text, b), fallback) == fallback;)
          b = step(b);
        shape(from, b, run, fallback);
      }
      runStart = runEnd;
    }

    // A break after glyph g uses the break entry of the last byte before the next glyph's cluster.
    // Glyphs sharing a cluster never get a break between them.
    auto breakAllowedAfter = [&](std::size_t g) {
      const std::size_t end = g + 1 < glyphs.size() ? glyphs[g + 1].cluster : text.size();
      if (end == 0 || end <= glyphs[g].cluster) return false;
      return breaks[end - 1] == LINEBREAK_ALLOWBREAK;
    };
    // Appends glyphs [from, to) as line `lines`. Newlines are skipped. Only non-space glyphs
    // extend the line's visible width, so spaces at the end hang and count toward neither `widest`
    // nor the end point.
    auto placeLine = [&](std::size_t from, std::size_t to) {
      hb_position_t x = 0, visible = 0;
      const int baseline = out.lines * out.lineHeight + ascent;
      for (std::size_t g = from; g < to; ++g) {
        const ShapedGlyph& s = glyphs[g];
        const char32_t c = decodeAt(text, s.cluster);
        if (c == '\n') continue;
        // A glyph index 0 for a printable character means no face has it; each such character is
        // recorded once.
        if (s.index == 0 && c >= 0x20 && out.missing.find(c) == std::u32string::npos)
          out.missing += c;
        out.glyphs.push_back({s.index, int((x + s.xOffset) >> 6), baseline - int(s.yOffset >> 6),
                              s.colour, s.italic, s.fallback,
                              out.characters + characterAt[s.cluster] + 1});
        x += s.advance;
        if (!isSpace(c)) visible = x;
      }
      // Rounded up to whole pixels: 1000/64 = 15.6 gives 16.
      out.widest = std::max(out.widest, int((visible + 63) >> 6));
      out.end = {int((visible + 63) >> 6), out.lines * out.lineHeight};
      ++out.lines;
    };

    std::size_t lineStart = 0;
    std::size_t lastBreak = SIZE_MAX;
    hb_position_t x = 0;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      const char32_t c = decodeAt(text, glyphs[g].cluster);
      // A newline ends its line, with the newline glyph in it, and resets the break search.
      if (c == '\n') {
        placeLine(lineStart, g + 1);
        lineStart = g + 1;
        lastBreak = SIZE_MAX;
        x = 0;
        continue;
      }
      // Only a glyph that is not a space and is not the first of its line can overflow, so a
      // single glyph wider than the area still gets a line.
      if (x + glyphs[g].advance > maxWidth && g > lineStart && !isSpace(c)) {
        std::size_t at = g;
        // Break after the last allowed opportunity on this line; with none, the word is cut before
        // the overflowing glyph.
        if (lastBreak != SIZE_MAX && lastBreak >= lineStart)
          at = lastBreak + 1;
        else
          brokeWord = true;
        placeLine(lineStart, at);
        lineStart = at;
        lastBreak = SIZE_MAX;
        x = 0;
        // The glyphs carried to the new line start its width.
        for (std::size_t k = at; k < g; ++k) x += glyphs[k].advance;
      }
      x += glyphs[g].advance;
      if (breakAllowedAfter(g)) lastBreak = g;
    }
    // The last line is always placed, so an empty paragraph still takes one line.
    placeLine(lineStart, glyphs.size());
    out.characters += characterAt[text.size()];
  }
  out.fits = !brokeWord && out.widest <= width && out.lines * out.lineHeight <= height;
  return out;
}

// Lays out at most twice; the smaller layout is returned even when it still overflows.
PageLayout ProportionalFont::fit(std::span<const MarkedText> paragraphs, int width, int height,
                                 int pixels, int spacing) {
  PageLayout at = layOut(paragraphs, width, height, pixels, spacing);
  if (at.fits) return at;
  return layOut(paragraphs, width, height, oneSizeSmaller(pixels), spacing);
}

void ProportionalFont::draw(const PageLayout& layout, std::size_t shown, Surface& target,
                            Point origin, std::size_t before) {
  drawGlyphs(layout, shown, target, origin, before, nullptr);
}

// Draws each glyph revealed after `before` and up to `shown`. With `plain` set it draws one colour
// without shadow; otherwise it draws a black shadow one pixel down and right, then the glyph's
// colour.
void ProportionalFont::drawGlyphs(const PageLayout& layout, std::size_t shown, Surface& target,
                                  Point origin, std::size_t before, const Rgb* plain) {
  // Rendering reads the faces' current size, which must match the size in the cache key.
  setSize(layout.pixelSize);
  Impl& im = *impl_;
  for (const PlacedGlyph& g : layout.glyphs) {
    if (g.character > shown || g.character <= before) continue;
    FT_Face face = g.fallback ? im.fallbackFace : im.face;
    if (!face) continue;
    // Key bits: the pixel size from bit 40, the fallback flag at 33, italics at 32 and the glyph
    // index below them.
    const std::uint64_t key = std::uint64_t(layout.pixelSize) << 40 |
                              std::uint64_t(g.fallback) << 33 | std::uint64_t(g.italic) << 32 |
                              g.index;
    auto it = im.cache.find(key);
    if (it == im.cache.end()) {
      Rendered r;
      // A slant of about 12 degrees for italics the face does not have.
      FT_Matrix shear{0x10000, g.italic ? 0x3800 : 0, 0, 0x10000};
      FT_Set_Transform(face, &shear, nullptr);
      if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& b = face->glyph->bitmap;
        r.left = face->glyph->bitmap_left;
        r.top = face->glyph->bitmap_top;
        r.width = int(b.width);
        r.rows = int(b.rows);
        r.coverage.resize(std::size_t(r.width) * std::size_t(r.rows));
        for (int y = 0; y < r.rows; ++y)
          std::copy_n(b.buffer + std::ptrdiff_t(y) * b.pitch, r.width,
                      r.coverage.begin() + std::ptrdiff_t(y) * r.width);
      }
      // The transform is cleared so that later loads of upright glyphs are not slanted.
      FT_Set_Transform(face, nullptr, nullptr);
      // A glyph that failed to render is cached empty, so it is not tried again and draws nothing.
      it = im.cache.emplace(key, std::move(r)).first;
    }
    const int x = origin.x + g.x + it->second.left;
    // bitmap_top is the bitmap's height above the baseline, so the bitmap's top row is that far
    // up.
    const int y = origin.y + g.baseline - it->second.top;
    if (plain) {
      blend(target, it->second, x, y, *plain);
      continue;
    }
    blend(target, it->second, x + 1, y + 1, Rgb{0, 0, 0});
    blend(target, it->second, x, y, textColour(g.colour));
  }
}

int ProportionalFont::drawLine(std::string_view utf8, int pixels, Surface& target, Point at,
                               int colour) {
  const MarkedText text = parseMarkup(utf8, colour);
  // A 2^20-pixel area never wraps in practice, so the text stays on one line.
  const PageLayout layout = layOut(std::span(&text, 1), 1 << 20, 1 << 20, pixels);
  draw(layout, layout.characters, target, at);
  return layout.widest;
}

int ProportionalFont::lineWidth(std::string_view utf8, int pixels) {
  const MarkedText text = parseMarkup(utf8, 0);
  return layOut(std::span(&text, 1), 1 << 20, 1 << 20, pixels).widest;
}

void ProportionalFont::drawPlain(std::string_view utf8, int pixels, Surface& target, Point at,
                                 Rgb colour) {
  const MarkedText text = parseMarkup(utf8, 0);
  const PageLayout layout = layOut(std::span(&text, 1), 1 << 20, 1 << 20, pixels);
  drawGlyphs(layout, layout.characters, target, at, 0, &colour);
}

}  // namespace torvan
