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
  std::u32string missing;  // characters the face has no glyph for, each once
};

// One face at a pixel size. Not copyable: it owns its FreeType face and HarfBuzz font.
class ProportionalFont {
 public:
  // Nothing when the file is not a face FreeType can open.
  static std::unique_ptr<ProportionalFont> open(const std::string& path);
  ~ProportionalFont();
  ProportionalFont(const ProportionalFont&) = delete;
  ProportionalFont& operator=(const ProportionalFont&) = delete;

  // Lays the paragraphs (each starting on a new line) out in a `width` x `height` area
  // at `pixels`; `fits` says whether every line is inside it.
  PageLayout layOut(std::span<const MarkedText> paragraphs, int width, int height, int pixels);
  // At `pixels` and, when that overflows, one size smaller (whose layout is returned
  // whether it fits or not).
  PageLayout fit(std::span<const MarkedText> paragraphs, int width, int height, int pixels);

  // Draws the glyphs of the layout that `shown` characters reveal and `before` did not,
  // with their shadow, into target with the area's top-left at `origin`.
  void draw(const PageLayout& layout, std::size_t shown, Surface& target, Point origin,
            std::size_t before = 0);
  // A single line of text (a speaker's name) with its top at `at`; returns its width.
  int drawLine(std::string_view utf8, int pixels, Surface& target, Point at, int colour);

 private:
  ProportionalFont() = default;
  void setSize(int pixels);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvan
