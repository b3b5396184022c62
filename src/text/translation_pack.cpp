// Finding, checking and reading a translation pack, and looking lines up in it.
#include "text/translation_pack.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/file_io.h"
#include "base/sjis.h"
#include "text/font_match.h"

namespace torvan {

namespace {

// The same 1 MiB cap applies to parsing and to reading pack.json from disk.
constexpr std::size_t kManifestMaxBytes = 1u << 20;

// Only the ASCII letters A–Z change. Bytes of 0x80 and above pass through untouched.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A language code is used as a folder name: letters, digits, "-" and "_" only.
bool usableLanguage(std::string_view code) {
  // "." and "/" are not allowed, so a code can only name a single folder under tl/.
  return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

// A bare file name inside the pack folder, never a way out of it.
bool bareFileName(std::string_view name) {
  // Rejects empty names, "." and "..", and any name that contains "/".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

// The checks run in order and the first fault is returned, as an Error that carries the file name,
// the JSON key and a message.
Result<PackManifest> parseManifest(ByteSpan bytes, const std::string& name) {
  if (bytes.size() > kManifestMaxBytes) return Error{name, "", "too large for a pack manifest"};
  // Exceptions are off, so malformed JSON gives a discarded value instead of throwing.
  const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Error{name, "", "not a JSON object"};
  PackManifest m;
  // An absent optional key leaves `out` unchanged. A key that is present but not a string is an
  // error even when the key is optional.
  auto text = [&](const nlohmann::json& object, const char* key, std::string& out,
                  bool required) -> std::optional<Error> {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) return Error{name, key, "missing"};
      return std::nullopt;
    }
    if (!it->is_string()) return Error{name, key, "not a string"};
    out = it->get<std::string>();
    return std::nullopt;
  };
  // The language must be present and usable as a folder name.
  if (auto e = text(json, "language", m.language, true)) return *e;
  if (!usableLanguage(m.language))
    return Error{name, "language", "'" + m.language + "' is not a language code"};
  if (auto e = text(json, "name", m.name, false)) return *e;
  // Without a name, the menu shows the language code.
  if (m.name.empty()) m.name = m.language;

  auto font = json.find("font");
  if (font == json.end() || !font->is_object()) return Error{name, "font", "missing"};
  if (auto e = text(*font, "family", m.fontFamily, false)) return *e;
  if (auto e = text(*font, "file", m.fontFile, false)) return *e;
  // At least one of family or file must be given. Both may be given.
  if (m.fontFamily.empty() && m.fontFile.empty())
    return Error{name, "font", "names neither a family nor a file"};
  if (!m.fontFile.empty() && !bareFileName(m.fontFile))
    return Error{name, "font.file", "must be a file in the pack folder"};
  auto size = font->find("size");
  if (size == font->end() || !size->is_number_integer())
    return Error{name, "font.size", "missing or not a whole number"};
  // is_number_integer rejects 20.0. The range is inclusive, so 100 fails with "100 is outside
  // 8..96".
  const auto pixels = size->get<std::int64_t>();
  if (pixels < kPackFontMin || pixels > kPackFontMax)
    return Error{name, "font.size",
                 std::to_string(pixels) + " is outside " + std::to_string(kPackFontMin) + ".." +
                     std::to_string(kPackFontMax)};
  m.fontSize = static_cast<int>(pixels);

  if (auto archives = json.find("archives"); archives != json.end()) {
    if (!archives->is_object()) return Error{name, "archives", "not an object"};
    for (const auto& [file, hash] : archives->items()) {
      if (!hash.is_string() || !bareFileName(file))
        return Error{name, "archives", "entry '" + file + "' is not a file name and a hash"};
      // Hashes are lower-cased so that an upper-case hex digest in the manifest still equals the
      // lower-case result of fileSha256.
      m.archives[file] = lowerAscii(hash.get<std::string>());
    }
  }
  return m;
}

// ordered_json keeps the key order language, name, font, archives. An empty family or file is left
// out, as parseManifest allows.
std::string manifestJson(const PackManifest& m) {
  nlohmann::ordered_json json;
  json["language"] = m.language;
  json["name"] = m.name;
  json["font"] = nlohmann::ordered_json::object();
  if (!m.fontFamily.empty()) json["font"]["family"] = m.fontFamily;
  if (!m.fontFile.empty()) json["font"]["file"] = m.fontFile;
  json["font"]["size"] = m.fontSize;
  json["archives"] = nlohmann::ordered_json::object();
  for (const auto& [file, hash] : m.archives) json["archives"][file] = hash;
  return json.dump(2) + "\n";
}

// The name is not lower-cased here. splitLineContext and translatedLine lower-case both sides of
// the lookup.
std::string lineContext(std::string_view scenarioUtf8, std::int32_t offset) {
  return std::string(scenarioUtf8) + "@" + std::to_string(offset);
}

// rfind splits at the last "@", so "a@b@12" gives ("a@b", 12). An empty name, an empty or negative
// offset, or trailing characters such as "harbour@12x" give nothing.
std::optional<std::pair<std::string, std::int32_t>> splitLineContext(std::string_view context) {
  const std::size_t at = context.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= context.size()) return std::nullopt;
  std::int32_t offset = 0;
  const char* first = context.data() + at + 1;
  const char* last = context.data() + context.size();
  auto [end, ec] = std::from_chars(first, last, offset);
  if (ec != std::errc() || end != last || offset < 0) return std::nullopt;
  // The name is lower-cased so that the key matches translatedLine's lower-cased lookup.
  return std::pair{lowerAscii(context.substr(0, at)), offset};
}

// An empty family gives "" without asking fontFileFor.
std::string installedFontFile(const std::string& family) {
  if (family.empty()) return {};
  return fontFileFor(family, nullptr, nullptr, true);
}

// The game's own folder comes first, with "." when gameDir is empty. A data folder is added only
// when it is given. An invalid code gives no folders.
std::vector<std::string> packFolders(const std::string& gameDir, const std::string& dataDir,
                                     std::string_view language) {
  std::vector<std::string> out;
  if (!usableLanguage(language)) return out;
  const std::string tail = "/tl/" + std::string(language);
  out.push_back((gameDir.empty() ? std::string(".") : gameDir) + tail);
  if (!dataDir.empty()) out.push_back(dataDir + tail);
  return out;
}

// Line entries are stored even when fuzzy or empty, and translatedLine filters them later.
// Non-line entries are kept only when translated and not fuzzy. A later entry with the same key
// replaces an earlier one.
void addCatalog(TranslationPack& pack, const Catalog& catalog) {
  for (const CatalogEntry& entry : catalog.entries) {
    if (auto key = splitLineContext(entry.context))
      pack.lines[*key] = entry;
    else if (!entry.fuzzy && !entry.translation.empty())
      pack.system[entry.original] = entry.translation;
  }
}

std::optional<TranslationPack> loadTranslationPack(const std::string& gameDir,
                                                   const std::string& dataDir,
                                                   std::string_view language) {
  const std::string said = "translation '" + std::string(language) + "'";
#if TORVAN_NO_TRANSLATIONS
  warn(said + ": translation packs are not available in this build; the original text is shown");
  return std::nullopt;
#endif
  std::string folder;
  // The first folder that contains pack.json wins. The later folder is not used, even if the first
  // pack turns out to be invalid.
  for (const std::string& f : packFolders(gameDir, dataDir, language))
    if (fileExists(f + "/" + std::string(kPackManifest))) {
      folder = f;
      break;
    }
  if (folder.empty()) {
    warn(said + ": no " + std::string(kPackManifest) + " in tl/" + std::string(language) +
         " beside the game or in its data folder; the original text is shown");
    return std::nullopt;
  }
  const std::string manifestPath = folder + "/" + std::string(kPackManifest);
  auto bytes = readFile(manifestPath, kManifestMaxBytes);
  if (!bytes) {
    warn(bytes.error().text() + "; the original text is shown");
    return std::nullopt;
  }
  auto manifest = parseManifest(*bytes, manifestPath);
  if (!manifest) {
    warn(manifest.error().text() + "; the original text is shown");
    return std::nullopt;
  }
  TranslationPack pack;
  pack.manifest = std::move(*manifest);
  pack.folder = folder;

  // Every listed archive must exist in gameDir, not in the data folder, and must match its hash. A
  // single failure rejects the whole pack.
  for (const auto& [file, expected] : pack.manifest.archives) {
    auto hash = fileSha256(gameDir + "/" + file);
    if (!hash) {
      warn(manifestPath + ": made for archive " + file + ", which this game lacks (" +
           hash.error().fault + "); the original text is shown");
      return std::nullopt;
    }
    if (*hash != expected) {
      warn(manifestPath + ": made for another version of " + file +
           " (its hash differs); the original text is shown");
      return std::nullopt;
    }
  }

  // A font file in the pack folder comes first. A listed file that is missing falls back to the
  // family, and an empty family leaves fontPath empty.
  if (!pack.manifest.fontFile.empty() && fileExists(folder + "/" + pack.manifest.fontFile))
    pack.fontPath = folder + "/" + pack.manifest.fontFile;
  else
    pack.fontPath = installedFontFile(pack.manifest.fontFamily);
  if (pack.fontPath.empty()) {
    // The message names the file when one was given, even if the family was tried after it.
    const std::string font = pack.manifest.fontFile.empty()
                                 ? "family '" + pack.manifest.fontFamily + "'"
                                 : "file '" + pack.manifest.fontFile + "'";
    warn(manifestPath + ": font " + font + " is not there; the original text is shown");
    return std::nullopt;
  }

  std::vector<std::string> files;
  std::error_code ec;
  // Errors go to `ec`, so a folder that cannot be listed gives a pack with no lines at all.
  for (const auto& item : std::filesystem::directory_iterator(folder, ec))
    if (item.path().extension() == ".po") files.push_back(item.path().string());
  // Sorting fixes the order in which catalogues are added, so duplicate entries resolve the same
  // way on every run: the file that sorts last wins.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    auto catalog = readCatalogFile(file);
    if (!catalog) {
      warn(catalog.error().text() + "; its lines are shown in the original");
      continue;
    }
    addCatalog(pack, *catalog);
  }
  return pack;
}

std::optional<std::string> translatedLine(const TranslationPack& pack, OnceWarnings& warnings,
                                          std::string_view scenario, std::int32_t offset,
                                          std::string_view originalSjis) {
  // The Shift-JIS scenario name is converted and lower-cased to match the keys built by
  // splitLineContext.
  const std::string name = lowerAscii(sjisToUtf8(scenario));
  auto it = pack.lines.find({name, offset});
  if (it == pack.lines.end()) return std::nullopt;
  const CatalogEntry& entry = it->second;
  if (entry.fuzzy || entry.translation.empty()) return std::nullopt;
  // An entry is stale when its msgid differs from the game's current line. It is warned about once
  // per context, through OnceWarnings.
  if (entry.original != sjisToUtf8(originalSjis)) {
    warnings.warn(entry.context, "translation '" + pack.manifest.language + "': entry " +
                                     entry.context +
                                     " was made for another line; the original is shown");
    return std::nullopt;
  }
  return entry.translation;
}

std::optional<std::string> translatedSystemText(const TranslationPack& pack,
                                                std::string_view original) {
  auto it = pack.system.find(original);
  if (it == pack.system.end()) return std::nullopt;
  return it->second;
}

}  // namespace torvan
