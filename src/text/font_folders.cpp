/*
 * Lists the font files under given folders and picks one by family, with no font configuration
 * library. fontsInFolders walks each folder recursively and keeps files with a font extension,
 * sorted by path. It opens the first face of each file with FreeType and has describe fill a
 * FolderFont, using nameText to turn naming-table records into UTF-8. fontFileAmong then searches
 * that list by family name, weight and slant, or by Japanese coverage. The FreeType library lives
 * only for one fontsInFolders call, so FolderFont keeps only copied strings and numbers.
 */
#include "text/font_folders.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "base/utf8.h"

namespace torvan {

namespace {

// A name record of the font's naming table in UTF-8: the Windows platform's UTF-16BE
// names and the Macintosh platform's plain ASCII ones; "" for any other encoding.
std::string nameText(const FT_SfntName& name) {
  std::string out;
  if (name.platform_id == TT_PLATFORM_MICROSOFT) {
    // Two bytes per UTF-16 unit, high byte first; an odd trailing byte is dropped by the i + 1
    // bound.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      char32_t c = char32_t(name.string[i] << 8 | name.string[i + 1]);
      // A high surrogate followed by another unit becomes one code point, e.g. D83D DE00 gives
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < name.string_len) {
        const char32_t low = char32_t(name.string[i + 2] << 8 | name.string[i + 3]);
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      appendUtf8(out, c);
    }
  } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
    for (FT_UInt i = 0; i < name.string_len; ++i) {
      // One byte outside ASCII makes the whole Macintosh name empty, which add then skips, rather
      // than keeping a partial name.
      if (name.string[i] >= 0x80) return {};
      out += char(name.string[i]);
    }
  }
  return out;
}

bool isFontFile(const std::filesystem::path& path) {
  const std::string ext = lowerAscii(path.extension().string());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

void describe(FT_Face face, FolderFont& font) {
  // Empty and repeated names are skipped and first-seen order is kept, so FreeType's own family
  // name comes first when it has one.
  auto add = [&](std::string name) {
    if (!name.empty() &&
        std::find(font.families.begin(), font.families.end(), name) == font.families.end())
      font.families.push_back(std::move(name));
  };
  if (face->family_name) add(face->family_name);
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name{};
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.name_id != TT_NAME_ID_FONT_FAMILY && name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY)
      continue;
    std::string text = nameText(name);
    // Only the first Windows Japanese-language record fills japaneseFamily; a later family or
    // typographic record in Japanese does not replace it.
    if (name.platform_id == TT_PLATFORM_MICROSOFT &&
        name.language_id == TT_MS_LANGID_JAPANESE_JAPAN && font.japaneseFamily.empty())
      font.japaneseFamily = text;
    add(std::move(text));
  }
  font.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  // The style flags give a first guess, which the OS/2 weight class replaces when that table is
  // present, valid and nonzero.
  font.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->usWeightClass != 0)
    font.weight = os2->usWeightClass;
  // Hiragana "a" and the kanji "one": a face without them cannot set the game's text.
  font.coversJapanese =
      FT_Get_Char_Index(face, 0x3042) != 0 && FT_Get_Char_Index(face, 0x4E00) != 0;
}

}  // namespace

std::vector<FolderFont> fontsInFolders(const std::vector<std::string>& folders) {
  std::vector<FolderFont> out;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return out;
  for (const std::string& folder : folders) {
    std::vector<std::string> files;
    std::error_code ec;
    auto options = std::filesystem::directory_options::follow_directory_symlink |
                   std::filesystem::directory_options::skip_permission_denied;
    // An error from the walk, such as a folder that does not exist, ends that folder only; the
    // files found before it are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, options, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (isFontFile(it->path()) && it->is_regular_file(ec)) files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      FT_Face face = nullptr;
      // Index 0 means a collection file (.ttc, .otc) contributes only its first face.
      if (FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
      FolderFont font;
      font.file = file;
      describe(face, font);
      FT_Done_Face(face);
      out.push_back(std::move(font));
    }
  }
  FT_Done_FreeType(library);
  return out;
}

std::string fontFileAmong(const std::vector<FolderFont>& fonts, const std::string& family,
                          const char* language, bool requireFamily) {
  if (!family.empty()) {
    const std::string wanted = lowerAscii(family);
    const FolderFont* best = nullptr;
    // An italic face scores at least 10000, so any upright face wins; e.g. upright 700 scores 300
    // and beats italic 400 at 10000. The strict < keeps the earlier font on ties.
    auto distance = [](const FolderFont& f) {
      return (f.italic ? 10000 : 0) + std::abs(f.weight - 400);
    };
    for (const FolderFont& font : fonts)
      for (const std::string& name : font.families)
        if (lowerAscii(name) == wanted && (!best || distance(font) < distance(*best))) best = &font;
    if (best) return best->file;
  }
  if (requireFamily) return {};
  // Only the exact language "ja" asks for coverage; a null or other language takes the first font
  // of all.
  const bool japanese = language && std::string_view(language) == "ja";
  for (const FolderFont& font : fonts)
    if (!japanese || font.coversJapanese) return font.file;
  return {};
}

}  // namespace torvan
