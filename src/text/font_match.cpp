/*
 * Asks fontconfig for the best file for a family, a fallback generic family and a language, and
 * optionally rejects a match whose family differs from the one asked for.
 */
#include "text/font_match.h"

#include <fontconfig/fontconfig.h>

#include <string_view>

#include "base/utf8.h"

namespace torvan {

namespace {

const FcChar8* fc(const char* text) {
  return reinterpret_cast<const FcChar8*>(text);
}

}  // namespace

std::string fontFileFor(const std::string& family, const char* generic, const char* language,
                        bool requireFamily) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, fc(family.c_str()));
  if (generic) FcPatternAddString(pattern, FC_FAMILY, fc(generic));
  if (language) FcPatternAddString(pattern, FC_LANG, fc(language));
  // Configuration and default substitutions must be applied to the pattern before FcFontMatch, or
  // defaults such as style and size are missing from the match.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return {};
  // Without requireFamily this starts true and the loop never runs; with it, any family of the
  // match counts when both sides agree after lowerAscii, e.g. "IPAMincho" against "ipamincho".
  bool familyMatches = !requireFamily;
  FcChar8* f = nullptr;
  for (int i = 0; requireFamily && FcPatternGetString(found, FC_FAMILY, i, &f) == FcResultMatch;
       ++i)
    familyMatches =
        familyMatches || lowerAscii(reinterpret_cast<const char*>(f)) == lowerAscii(family);
  std::string file;
  FcChar8* path = nullptr;
  if (familyMatches && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  FcPatternDestroy(found);
  return file;
}

}  // namespace torvan
