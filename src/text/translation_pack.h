// A translation pack: the folder tl/<language>/ beside the game (or under the user's data
// folder for the game, for games on read-only media). It holds "pack.json" and PO files:
//
//   {"language": "en", "name": "English",
//    "font": {"family": "DejaVu Sans", "file": "DejaVuSans.ttf", "size": 20},
//    "archives": {"qz_data.tvn": "<SHA-256 of the archive, hex>"}}
//
// "font.file" (in the pack folder) is optional and wins over the installed family.
// Every PO file of the folder is read. An entry whose msgctxt is "SCENARIO@OFFSET" (the
// scenario's name and the byte offset of the line in it) translates that text, speaker or
// choice line; its msgid is the original line in UTF-8, and an entry whose msgid no longer
// matches the game's line is not used. Entries without such a context translate the
// system's own texts and the speakers' names by their msgid.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/log.h"
#include "base/result.h"
#include "text/translation_catalog.h"

namespace torvan {

inline constexpr std::string_view kPackManifest = "pack.json";

struct PackManifest {
  std::string language;                         // the code the player is asked for: "en", "pt-BR"
  std::string name;                             // what the menu shows: "English"
  std::string fontFamily;                       // an installed family
  std::string fontFile;                         // or a file in the pack folder
  int fontSize = 0;                             // pixels
  std::map<std::string, std::string> archives;  // archive file name -> SHA-256, hex
};

// The smallest and largest font size a pack may ask for.
inline constexpr int kPackFontMin = 8;
inline constexpr int kPackFontMax = 96;

Result<PackManifest> parseManifest(ByteSpan bytes, const std::string& name);
std::string manifestJson(const PackManifest& manifest);

// The key of a scenario line: "harbour@123".
std::string lineContext(std::string_view scenarioUtf8, std::int32_t offset);
// The parts of such a key, or nothing for a system text's context.
std::optional<std::pair<std::string, std::int32_t>> splitLineContext(std::string_view context);

struct TranslationPack {
  PackManifest manifest;
  std::string folder;
  std::string fontPath;                                                // the face the layout opens
  std::map<std::pair<std::string, std::int32_t>, CatalogEntry> lines;  // (scenario, offset)
  std::map<std::string, std::string, std::less<>> system;              // original -> translation
};

// The SHA-256 of a file, lower-case hex; an error for a file that cannot be read.
Result<std::string> fileSha256(const std::string& path);

// The installed font file of exactly this family, or "" when the family is not installed
// (a substitute would silently lack the script's glyphs).
std::string installedFontFile(const std::string& family);

// The folders a pack of `language` is looked for in, first found wins.
std::vector<std::string> packFolders(const std::string& gameDir, const std::string& dataDir,
                                     std::string_view language);

// Reads the pack of `language` for the game in gameDir. Each fault is one warning and
// reading goes on without what it spoils: no pack, a damaged manifest, an archive whose
// hash differs (a pack for another game version) or a missing font give no pack at all,
// so the game shows its original text; a damaged PO file leaves its lines original.
std::optional<TranslationPack> loadTranslationPack(const std::string& gameDir,
                                                   const std::string& dataDir,
                                                   std::string_view language);

// Adds a catalogue's entries to the pack; `file` names it in the warnings. Entries for the
// same line again replace the earlier ones.
void addCatalog(TranslationPack& pack, const Catalog& catalog);

// The translation of a scenario line (names and text Shift-JIS, as the engine holds them),
// or nothing: no entry, an untranslated or fuzzy one, or a stale one (said once through
// `warnings`, naming the entry).
std::optional<std::string> translatedLine(const TranslationPack& pack, OnceWarnings& warnings,
                                          std::string_view scenario, std::int32_t offset,
                                          std::string_view originalSjis);

// A system text or a speaker's name (UTF-8) in the pack's language, or nothing.
std::optional<std::string> translatedSystemText(const TranslationPack& pack,
                                                std::string_view original);

}  // namespace torvan
