// Finding font files by family in folders, without a font configuration library: the
// WebAssembly build has none, and there the fonts are the machine's font folders (node) or
// the files the page puts into the file system.
#pragma once

#include <string>
#include <vector>

namespace torvan {

struct FolderFont {
  std::string file;                   // the path, as found under its folder
  std::vector<std::string> families;  // every family name the face gives, UTF-8
  std::string japaneseFamily;         // its Japanese family name, or ""
  bool coversJapanese = false;        // draws kana and the common kanji
  bool italic = false;
  int weight = 400;  // the OS/2 weight class: 400 regular, 700 bold
};

// The first face of every font file under the folders (searched in the order given, each
// folder's files in path order, so the answer does not depend on the file system's order);
// files FreeType cannot open are left out.
std::vector<FolderFont> fontsInFolders(const std::vector<std::string>& folders);

// The file of the font whose family is `family` (compared without case), its upright
// face nearest the regular weight when the family has several, as a font configuration
// would answer. Without
// requireFamily, when no font has that family, the first that covers Japanese (language
// "ja") or the first of all; "" when nothing fits.
std::string fontFileAmong(const std::vector<FolderFont>& fonts, const std::string& family,
                          const char* language, bool requireFamily);

}  // namespace torvan
