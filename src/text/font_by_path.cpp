// The installed fonts for a build without Fontconfig (WebAssembly): the font files under
// the folders TORVAN_FONT_DIRS names (separated by ':'), by default the system's font
// folder, which the node runner reads from the real disk and the page fills with the font
// files it ships.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "base/sjis.h"
#include "text/font_folders.h"
#include "text/font_list.h"
#include "text/font_match.h"
#include "text/glyph_font.h"

namespace torvan {

namespace {

std::vector<std::string> fontFolders() {
  std::vector<std::string> out;
  const char* dirs = std::getenv("TORVAN_FONT_DIRS");
  std::string_view rest = dirs && *dirs ? dirs : "/usr/share/fonts";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    if (colon != 0) out.emplace_back(rest.substr(0, colon));
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out;
}

// Opening every font file takes a while: the folders are read once per run.
const std::vector<FolderFont>& fonts() {
  static std::once_flag once;
  static std::vector<FolderFont> all;
  std::call_once(once, [] { all = fontsInFolders(fontFolders()); });
  return all;
}

std::string shownFamily(const FolderFont& font) {
  if (!font.japaneseFamily.empty()) return font.japaneseFamily;
  return font.families.empty() ? std::string() : font.families.front();
}

}  // namespace

std::string fontFileFor(const std::string& family, const char* generic, const char* language,
                        bool requireFamily) {
  return fontFileAmong(fonts(), family, language, requireFamily);
}

std::vector<std::string> japaneseFontFamilies() {
  std::vector<std::string> out;
  for (const FolderFont& font : fonts()) {
    std::string name = shownFamily(font);
    if (name.empty() || name[0] == '@' || !font.coversJapanese || !utf8ToSjis(name)) continue;
    out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string resolvedFontFamily(std::string_view faceName) {
  const std::string file = resolveFontFile(faceName);
  for (const FolderFont& font : fonts())
    if (font.file == file) return shownFamily(font);
  return {};
}

}  // namespace torvan
