/*
 * Lists, through fontconfig, the installed families that can set Japanese text, and names the
 * family of the face a face name resolves to. forEachFont lists every font matching a pattern,
 * with only the family, family-language and language objects filled, calls a function on each and
 * frees the set. displayFamily and coversJapanese read those objects.
 */
#include "text/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "base/sjis.h"
#include "text/glyph_font.h"

namespace torvan {

namespace {

const char* str(const FcChar8* s) {
  return reinterpret_cast<const char*>(s);
}

// The name a font pattern is shown by: its Japanese family name, else its first.
std::string displayFamily(FcPattern* font) {
  std::string first, japanese;
  FcChar8* family = nullptr;
  // FC_FAMILY and FC_FAMILYLANG are parallel lists read at the same index i, so the language at i
  // belongs to the family at i.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (first.empty()) first = str(family);
    FcChar8* lang = nullptr;
    if (japanese.empty() && FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::string_view(str(lang)) == "ja")
      japanese = str(family);
  }
  return japanese.empty() ? first : japanese;
}

bool coversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs) return false;
  // Only FcLangEqual counts; a language set that matches "ja" only partly is not taken as
  // Japanese.
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

template <class F>
void forEachFont(FcPattern* pattern, F&& f) {
  // The listed patterns hold only these objects, so a caller's function can read nothing else from
  // them.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, nullptr);
  if (!objects) return;
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) f(fonts->fonts[i]);
  FcFontSetDestroy(fonts);
}

}  // namespace

std::vector<std::string> japaneseFontFamilies() {
  std::vector<std::string> out;
  FcPattern* all = FcPatternCreate();
  if (!all) return out;
  forEachFont(all, [&](FcPattern* font) {
    // Only a face that draws the game's characters is offered: a Japanese family name
    // alone says nothing of what the face covers.
    std::string name = displayFamily(font);
    if (name.empty() || name[0] == '@') return;
    if (!coversJapanese(font)) return;
    if (!utf8ToSjis(name)) return;
    out.push_back(std::move(name));
  });
  FcPatternDestroy(all);
  // Many faces of one family (weights, styles) list it separately; sorting and then unique leaves
  // each name once.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string resolvedFontFamily(std::string_view faceName) {
  const std::string file = resolveFontFile(faceName);
  if (file.empty()) return {};
  std::string family;
  FcPattern* byFile = FcPatternCreate();
  if (!byFile) return {};
  // A pattern with only the file lists the faces in that file; the first listed gives the family.
  FcPatternAddString(byFile, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  forEachFont(byFile, [&](FcPattern* font) {
    if (family.empty()) family = displayFamily(font);
  });
  FcPatternDestroy(byFile);
  return family;
}

}  // namespace torvan
