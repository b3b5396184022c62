// Proportional layout of translated text: each paragraph shaped by HarfBuzz over a
// FreeType face (kerning, ligatures, whatever script HarfBuzz handles) and broken at the
// line-break opportunities of Unicode's algorithm (libunibreak), inside the rectangle the
// text grid fills. Left to right only: a right-to-left pack lays out in logical order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/surface.h"
#include "text/glyph_font.h"
#include "text/translation_markup.h"

namespace torvan {

// Where translated text goes: the rows the grid fills in either text style.
Rect proportionalTextArea(bool fullScreenText);

// The next size down from `pixels`: about a tenth smaller.
int oneSizeSmaller(int pixels);

struct PlacedGlyph {
  std::uint32_t index = 0;  // the face's glyph
  int x = 0;                // pen position from the area's left, pixels
  int baseline = 0;         // from the area's top, pixels
  int colour = 0;
  bool italic = false;
  bool fallback = false;      // from the fallback face (a character the face lacks)
  std::size_t character = 0;  // the reveal: this glyph shows once so many characters are out
};

struct PageLayout {
  std::vector<PlacedGlyph> glyphs;
  int pixelSize = 0;
  int lines = 0;
  int lineHeight = 0;
  int widest = 0;              // the widest line, pixels
  std::size_t characters = 0;  // of every paragraph together
  bool fits = true;
  // Where the pen stands after the last glyph, from the area's top-left: the x past its
  // advance and the top of its line. The click-wait icon goes there, as after the grid's
  // last character.
  Point end;
  std::u32string missing;  // characters neither face has a glyph for, each once
};

// One face at a pixel size. Not copyable: it owns its FreeType face and HarfBuzz font.
class ProportionalFont {
 public:
  // Nothing when the file is not a face FreeType can open.
  static std::unique_ptr<ProportionalFont> open(const std::string& path);
  ~ProportionalFont();
  ProportionalFont(const ProportionalFont&) = delete;
  ProportionalFont& operator=(const ProportionalFont&) = delete;

  // A second face for the characters this one has no glyph for: a translation's Latin
  // face lacks the Japanese of a name the player typed, so those are set in the engine's
  // own face, shaped as runs of their own at the same size on the same baseline. Opening
  // the file already in use does nothing; an empty path or one FreeType cannot open
  // leaves no fallback (false then).
  bool setFallback(const std::string& path);

  // Lays the paragraphs (each starting on a new line) out in a `width` x `height` area
  // at `pixels`, the lines `spacing` percent of the face's line height apart; `fits`
  // says whether every line is inside it.
  PageLayout layOut(std::span<const MarkedText> paragraphs, int width, int height, int pixels,
                    int spacing = 100);
  // At `pixels` and, when that overflows, one size smaller (whose layout is returned
  // whether it fits or not).
  PageLayout fit(std::span<const MarkedText> paragraphs, int width, int height, int pixels,
                 int spacing = 100);

  // Draws the glyphs of the layout that `shown` characters reveal and `before` did not,
  // with their shadow, into target with the area's top-left at `origin`.
  void draw(const PageLayout& layout, std::size_t shown, Surface& target, Point origin,
            std::size_t before = 0);
  // A single line of text (a speaker's name) with its top at `at`; returns its width.
  int drawLine(std::string_view utf8, int pixels, Surface& target, Point at, int colour);
  // The engine's own texts and choices, drawn where the grid's plain text would go: one
  // line in one colour without a shadow, its top at `at`. The width is in pixels.
  int lineWidth(std::string_view utf8, int pixels);
  void drawPlain(std::string_view utf8, int pixels, Surface& target, Point at, Rgb colour);

 private:
  ProportionalFont() = default;
  void setSize(int pixels);
  void drawGlyphs(const PageLayout& layout, std::size_t shown, Surface& target, Point origin,
                  std::size_t before, const Rgb* plain);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvan
