// Message glyphs: the face behind "FontName", glyph masks in the 32 x 35 cell with
// their soft shadow, the cache of rendered masks and the text colours.
//
// Cell mask: 35 rows of 32 coverage bytes (1120 bytes), 0 = nothing, otherwise
// 3 * g + 90 capped at 255 for the rasteriser's grey level g in 1..64, so the faintest
// pixel is 93 and levels from 55 up are opaque. A glyph's black box lands at row
// 2 + ascent - top bearing, column left bearing; whatever falls outside is clipped.
// Shadow mask: row i + 1, column j (i in 1..33, j in 1..30) = the mean of the four
// neighbours of mask pixel (i, j); it is drawn one pixel to the right of the glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/surface.h"

namespace torvan {

inline constexpr int kCellWidth = 32;
inline constexpr int kCellHeight = 35;

struct GlyphMask {
  std::array<std::uint8_t, kCellWidth * kCellHeight> pixels{};
  std::uint8_t at(int row, int column) const {
    return pixels[std::size_t(row * kCellWidth + column)];
  }
};

// The rasteriser's grey level (0..64) as drawn coverage.
constexpr std::uint8_t coverageFromLevel(int level) {
  if (level <= 0) return 0;
  const int c = 3 * level + 90;
  return std::uint8_t(c > 255 ? 255 : c);
}

// Shift-JIS text as Unicode code points (U+FFFD for what CP932 does not map).
std::u32string sjisCodePoints(std::string_view sjis);

// A Shift-JIS character (one or two bytes) as the cache keys it.
std::uint16_t glyphCode(std::string_view character);

// The installed font file for a face name (UTF-8). The Windows faces scripts and
// settings name, and any face that is not installed, map to an installed Japanese face:
// a sans (gothic) one when the name asks for it, otherwise a serif (mincho) one. Empty
// when fontconfig finds nothing at all.
std::string resolveFontFile(std::string_view faceName);

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
// The eight text colours; an index is taken modulo 8.
Rgb textColour(int index);
// The same eight made bright enough to read on a dark window (the reader's setting).
Rgb highContrastColour(int index);

// One FreeType face, sized for the message glyphs. Not copyable: it owns its size on the
// face, which fonts of the same file share.
class GlyphFont {
 public:
  GlyphFont() = default;
  ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  // Opens the face named in Shift-JIS at `points` (as at 96 dots per inch), emboldened
  // when asked. False when no font could be opened; glyphs then draw as nothing.
  bool open(std::string_view sjisFaceName, int points, bool bold);
  bool isOpen() const { return face_ != nullptr; }
  const std::string& file() const { return file_; }

  // The cell mask of a Unicode code point; all zero when the face has no glyph.
  void renderCell(char32_t codePoint, GlyphMask& out);

  // Ordinary text output: the coverage of `utf32` at `pixelHeight` drawn with its top
  // at (x, y) in `colour` over the target, background left as it is. Returns the width.
  int drawPlain(Surface& target, int x, int y, std::u32string_view text, int pixelHeight,
                Rgb colour);
  // The width drawPlain would take.
  int measurePlain(std::u32string_view text, int pixelHeight);

 private:
  // A glyph of the ordinary text output, rendered once per pixel height: screens such as
  // the backlog redraw the same few hundred characters many times.
  struct PlainGlyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<std::uint8_t> coverage;  // rows x width
  };
  static constexpr std::size_t kPlainCacheEntries = 4096;

  void close();
  // The face with this font's size made the one it draws at (FT_Face).
  void* active();
  void applyCellSize();
  // The cached glyph of c at pixelHeight, rendering it on a miss (which leaves the face
  // at that pixel size: the caller puts the cell size back).
  const PlainGlyph& plainGlyph(char32_t c, int pixelHeight, bool& resized);
  int plainAscent(int pixelHeight, bool& resized);

  std::unordered_map<std::uint64_t, PlainGlyph> plain_;
  std::unordered_map<int, int> plainAscent_;
  void* face_ = nullptr;  // FT_Face, shared with the other fonts of its file
  void* size_ = nullptr;  // FT_Size, this font's own
  std::string file_;
  int points_ = 24;
  bool bold_ = false;
};

// Rendered glyphs with their shadows, found by character code through a small hash
// index, so that a page of cached characters costs no rasterising, no shadow building
// and no walk through the list.
struct GlyphCache {
  static constexpr std::size_t kEntries = 1000;

  std::vector<std::uint16_t> codes;
  std::vector<GlyphMask> masks;
  std::vector<GlyphMask> shadows;

  const GlyphMask* find(std::uint16_t code) const;
  // The entry's place in the lists, or -1.
  int indexOf(std::uint16_t code) const;
  // False once the cache is full: the glyph is then rendered at every use.
  bool add(std::uint16_t code, const GlyphMask& mask, const GlyphMask& shadow);
  void clear();
  std::size_t size() const { return codes.size(); }

 private:
  // Open addressing, twice the entries: each slot holds an entry's place plus one, 0 is
  // free.
  static constexpr std::size_t kSlots = 2048;
  std::array<std::uint16_t, kSlots> slots_{};
};

// The drawer's state: the face, the cache, the masks of the current glyph and the
// colour index last applied.
struct GlyphRenderer {
  GlyphFont font;
  GlyphCache cache;
  GlyphMask glyph;
  GlyphMask shadow;
  int colour = 0;
  // The reader's high-contrast text: white on black whatever colour the page asks.
  bool highContrast = false;
  // Counts rasterisations, so that tests and benchmarks can see cache hits.
  std::uint64_t rendered = 0;

  // Makes the glyph and shadow masks of one Shift-JIS character.
  void render(std::string_view character);
};

// Builds the shadow mask from a glyph mask.
void makeShadow(const GlyphMask& glyph, GlyphMask& shadow);

// Blends the current glyph (shadow first) into target with its cell at (x, y), in text
// colour index `colour`; pixels outside the target are left out.
void DrawGlyph(const GlyphRenderer& r, Surface& target, int x, int y, int colour,
               bool highContrast = false);

}  // namespace torvan
