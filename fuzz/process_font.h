// Glyph faces opened once for the whole fuzzing process: opening one for every input
// would take most of the run. They are never freed; the process ends with the run.
#pragma once

#include "base/sjis.h"
#include "text/glyph_font.h"

namespace torvan {

inline GlyphFont* openProcessFont(const char* utf8Face) {
  auto* f = new GlyphFont;
  f->open(*utf8ToSjis(utf8Face), 24, false);
  return f;
}

inline GlyphFont& minchoFont() {
  static GlyphFont* font = openProcessFont("ＭＳ 明朝");
  return *font;
}

inline GlyphFont& gothicFont() {
  static GlyphFont* font = openProcessFont("ＭＳ ゴシック");
  return *font;
}

}  // namespace torvan
