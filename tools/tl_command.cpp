// torvan-tool tl: translation packs. Extracts the lines a reader sees into PO files,
// checks a pack against the game it was made for, counts what is translated and makes
// a pseudo-translation for trying layouts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "base/file_io.h"
#include "base/sjis.h"
#include "commands.h"
#include "text/glyph_font.h"
#include "text/proportional_layout.h"
#include "text/system_texts.h"
#include "text/translation_catalog.h"
#include "text/translation_lines.h"
#include "text/translation_markup.h"
#include "text/translation_pack.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

constexpr std::string_view kCommand = "tl";
constexpr const char* kSystemCatalog = "system.po";
constexpr const char* kScriptArchives[] = {"qz_data.tvn", "qz_data2.tvn"};

constexpr const char* kUsage =
    "usage: torvan-tool tl SUBCOMMAND [ARGS...]\n"
    "Makes and checks translation packs (a folder tl/LANGUAGE/ beside the game).\n\n"
    "subcommands:\n"
    "  extract GAME DIR [--language CODE]   write every line a reader sees as PO files\n"
    "  lint GAME PACK                       check a pack against the game\n"
    "  stats PACK                           entries, translated and fuzzy per file\n"
    "  pseudo GAME DIR                      a pseudo-translation 2.4 times as long\n\n"
    "'torvan-tool tl SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done (lint: nothing found), 1 failure (lint: faults found), 2 usage "
    "error.\n";

constexpr const char* kExtractUsage =
    "usage: torvan-tool tl extract GAME DIR [--language CODE]\n"
    "Writes DIR/SCENARIO.po for every scenario with lines a reader sees (text, choices,\n"
    "chapter titles; msgctxt SCENARIO@OFFSET, msgid the line in UTF-8), the speakers'\n"
    "names once in DIR/system.po, and DIR/pack.json with the hash of each script archive.\n"
    "Run again on the same DIR, it keeps every translation: a line that moved keeps its\n"
    "own, a line whose text changed keeps the old one marked fuzzy. The language is\n"
    "--language, or the existing manifest's, or the name of DIR.\n";

constexpr const char* kLintUsage =
    "usage: torvan-tool tl lint GAME PACK\n"
    "Lays out every translated page in the message window at the pack's font size (or one\n"
    "size smaller, as the player does) and reports pages that still overflow, characters\n"
    "the font lacks, unknown tags, stale entries (the game's line differs or is gone) and\n"
    "archives whose hash differs. Exit status 1 when it reports anything.\n";

constexpr const char* kStatsUsage =
    "usage: torvan-tool tl stats PACK\n"
    "For each PO file of the pack: its entries, how many are translated and how many fuzzy.\n";

constexpr const char* kPseudoUsage =
    "usage: torvan-tool tl pseudo GAME DIR\n"
    "Extracts the game into DIR as 'extract' does and translates every entry into accented\n"
    "Latin 2.4 times as long as the original, keeping its tags, to try layouts with.\n";

struct Scenario {
  std::string name;  // UTF-8, as stored
  Bytes bytes;       // plain
};

// The scenarios of both script archives, each name once ("qz_data2.tvn" wins, as in the
// player).
Result<std::vector<Scenario>> readScenarios(const std::string& game) {
  std::vector<Scenario> out;
  std::set<std::string> seen;
  bool any = false;
  // The second archive is read first, so the `seen` set keeps its entry for any name the two
  // archives share and the first archive's copy is skipped.
  for (const char* archive : {kScriptArchives[1], kScriptArchives[0]}) {
    const std::string path = game + "/" + archive;
    // A missing archive is passed over; the function fails only when neither exists or one fails
    // to load or read.
    if (fileMissing(path)) continue;
    auto index = loadArchiveIndex(path, ArchiveLayout::Script, true);
    if (!index) return index.error();
    any = true;
    for (std::int32_t i = 0; i < index->n; ++i) {
      if (!checkEntry(*index, i)) continue;
      // The check is on the index's `names`, while the stored Shift-JIS name is what becomes the
      // UTF-8 `name` below.
      if (!seen.insert(std::string(index->names[std::size_t(i)])).second) continue;
      auto data = ReadEntry(*index, i);
      if (!data) return data.error();
      // Entries are kept inverted in the archive; `bytes` holds them after negation, as the field
      // comment says.
      negateBytes(*data);
      out.push_back({sjisToUtf8(index->storedNames[std::size_t(i)]), std::move(*data)});
    }
  }
  // The error names the first archive, even though either one would have been enough.
  if (!any) return Error{game + "/qz_data.tvn", "", "no script archive"};
  // Data for the extra screens is not story: its captions are system texts.
  std::vector<ByteSpan> all;
  for (const Scenario& s : out) all.emplace_back(s.bytes);
  // `dataScenarioNames` gets every scenario's bytes together. Names are matched after ASCII
  // lowercasing on this side only.
  const std::vector<std::string> data = dataScenarioNames(all);
  std::erase_if(out, [&](const Scenario& s) {
    std::string name = s.name;
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return std::find(data.begin(), data.end(), name) != data.end();
  });
  // Sorting by the UTF-8 name fixes the order in which the scenario files are written and checked.
  std::sort(out.begin(), out.end(),
            [](const Scenario& a, const Scenario& b) { return a.name < b.name; });
  return out;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Gives the PO comment word for a line kind. The trailing empty return is reached only for a value
// outside the four listed cases.
const char* kindWord(VisibleKind k) {
  switch (k) {
    case VisibleKind::Text:
      return "text";
    case VisibleKind::Speaker:
      return "speaker";
    case VisibleKind::Choice:
      return "choice";
    case VisibleKind::Title:
      return "title";
  }
  return "";
}

// Goes through `writeFileAtomic`, so each catalogue or manifest is written with the same call the
// other commands use.
Status writeText(const std::string& path, const std::string& text) {
  return writeFileAtomic(path,
                         ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// What a folder already holds: the entries of its catalogues, by context and by
// (scenario, original) for lines that moved, and its manifest.
struct Existing {
  // Keyed by the full line context, so an entry is found again when its line stays at the same
  // offset.
  std::map<std::string, CatalogEntry> byContext;
  // Keyed by (scenario, original UTF-8 text), so a line that moved to a new offset is found by its
  // text. When one scenario holds the same text twice, the entry read last overwrites the earlier
  // one.
  std::map<std::pair<std::string, std::string>, CatalogEntry> byText;
  // Entries without a line context (speakers and engine texts), keyed by their original.
  std::map<std::string, CatalogEntry> system;
  // Each scenario's entries in line order, and where each context stands in that order.
  std::map<std::string, std::vector<CatalogEntry>> ordered;
  std::map<std::string, std::size_t> position;
  // Empty when the folder has no manifest or `parseManifest` refuses it.
  std::optional<PackManifest> manifest;
};

// A folder that does not exist yet leaves `ec` set and the loop empty, so a first extraction
// starts from an empty `Existing`.
Existing readExisting(const std::string& dir) {
  Existing e;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    if (item.path().extension() != ".po") continue;
    auto catalog = readCatalogFile(item.path().string());
    // A catalogue that cannot be read is reported and skipped, so its translations are not carried
    // over.
    if (!catalog) {
      printError(kCommand, catalog.error());
      continue;
    }
    for (const CatalogEntry& entry : catalog->entries) {
      // Only contexts that `splitLineContext` accepts go into the line maps; everything else is
      // treated as a system text.
      if (auto key = splitLineContext(entry.context)) {
        e.byContext[entry.context] = entry;
        e.byText[{key->first, entry.original}] = entry;
      } else {
        e.system[entry.original] = entry;
      }
    }
  }
  for (const auto& [context, entry] : e.byContext)
    e.ordered[splitLineContext(context)->first].push_back(entry);
  // `byContext` is ordered by the context string, so each scenario's list is re-sorted by the
  // offset part. `position` then gives each entry's index in true line order, which the matching
  // in `extractInto` steps through.
  for (auto& [scenario, entries] : e.ordered) {
    std::sort(entries.begin(), entries.end(), [](const CatalogEntry& a, const CatalogEntry& b) {
      return splitLineContext(a.context)->second < splitLineContext(b.context)->second;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) e.position[entries[i].context] = i;
  }
  if (auto bytes = readFile(dir + "/" + std::string(kPackManifest))) {
    if (auto m = parseManifest(*bytes, dir)) e.manifest = *m;
  }
  return e;
}

// The extraction itself; `translate` (when set) fills every entry.
int extractInto(const std::string& game, const std::string& dir, std::string language,
                std::string (*translate)(const std::string&)) {
  auto scenarios = readScenarios(game);
  if (!scenarios) {
    printError(kCommand, scenarios.error());
    return kExitFailure;
  }
  Existing existing = readExisting(dir);
  PackManifest manifest;
  if (existing.manifest) manifest = *existing.manifest;
  // Precedence: --language, then the existing manifest, then the folder's name. Example: for
  // "tl/fr/", `lexically_normal` keeps the trailing slash and `filename()` is empty.
  if (!language.empty()) manifest.language = language;
  if (manifest.language.empty())
    manifest.language = std::filesystem::path(dir).lexically_normal().filename().string();
  // That case, and "." itself, fall back to the last component of the absolute path. Examples:
  // "tl/fr/" becomes "fr", and "." run inside /x/y becomes "y".
  if (manifest.language.empty() || manifest.language == ".")
    manifest.language = std::filesystem::absolute(dir).lexically_normal().parent_path().filename();
  if (manifest.name.empty()) manifest.name = manifest.language;
  if (manifest.fontFamily.empty() && manifest.fontFile.empty()) manifest.fontFamily = "DejaVu Sans";
  if (manifest.fontSize == 0) manifest.fontSize = 20;
  // Hashes are recomputed from the game on every run, so the manifest always describes the
  // archives the catalogues were just extracted from.
  manifest.archives.clear();
  for (const char* archive : kScriptArchives) {
    const std::string path = game + "/" + archive;
    if (fileMissing(path)) continue;
    auto hash = fileSha256(path);
    if (!hash) {
      printError(kCommand, hash.error());
      return kExitFailure;
    }
    manifest.archives[archive] = *hash;
  }
  // Serialises the manifest and parses it back. A manifest `parseManifest` refuses stops the run
  // as a usage error before any catalogue is written.
  if (auto m = parseManifest(
          ByteSpan(reinterpret_cast<const std::uint8_t*>(manifestJson(manifest).data()),
                   manifestJson(manifest).size()),
          dir);
      !m)
    return usageError("tl extract", m.error().fault);

  Catalog system;
  system.language = manifest.language;
  // Shared by the speakers of every scenario and the engine texts below, so each original gets one
  // entry in system.po.
  std::set<std::string> names;
  for (const Scenario& s : *scenarios) {
    Catalog catalog;
    catalog.language = manifest.language;
    const std::string scenario = lowerAscii(s.name);
    const std::vector<VisibleLine> lines = visibleLines(s.bytes);
    std::set<std::string> texts;
    // Every original text in this scenario. An old entry counts as changed only when its text no
    // longer appears anywhere in the scenario.
    for (const VisibleLine& line : lines) texts.insert(sjisToUtf8(line.text));
    const std::vector<CatalogEntry>& before = existing.ordered[scenario];
    // The old entry the last line matched: a line that matches nothing and follows it
    // is taken for the changed form of the old entry after it, when that entry's text is
    // gone from the scenario.
    std::size_t next = 0;
    for (const VisibleLine& line : lines) {
      const std::string original = sjisToUtf8(line.text);
      if (line.kind == VisibleKind::Speaker) {
        // A speaker already seen in an earlier scenario or line is skipped.
        if (!names.insert(original).second) continue;
        CatalogEntry entry{"", original, "", "speaker", false};
        if (auto it = existing.system.find(original); it != existing.system.end())
          entry.translation = it->second.translation, entry.fuzzy = it->second.fuzzy;
        if (translate) entry.translation = translate(original), entry.fuzzy = false;
        system.entries.push_back(entry);
        continue;
      }
      CatalogEntry entry{lineContext(scenario, line.offset), original, "", kindWord(line.kind),
                         false};
      const CatalogEntry* changedFrom = nullptr;
      // Three tries in order: same text anywhere in the scenario, then the old entry at the same
      // offset, then the old entry after the last match. Example: old A@10, B@20, C@30; new A@12,
      // B'@22, C@32. A matches by text and `next` becomes 1; B' finds nothing at @22, so
      // before[1]=B is taken and marked fuzzy; C matches by text.
      if (auto it = existing.byText.find({scenario, original}); it != existing.byText.end()) {
        entry.translation = it->second.translation;
        entry.fuzzy = it->second.fuzzy;
        // Matching by text resynchronises `next`, so later changed lines are paired with the old
        // entry that followed this one.
        next = existing.position[it->second.context] + 1;
      } else if (auto old = existing.byContext.find(entry.context);
                 old != existing.byContext.end() && !texts.count(old->second.original)) {
        changedFrom = &old->second;
      } else if (next < before.size() && !texts.count(before[next].original)) {
        changedFrom = &before[next];
      }
      if (changedFrom) {
        entry.translation = changedFrom->translation;
        // An untranslated predecessor stays untranslated and is not marked fuzzy.
        entry.fuzzy = !entry.translation.empty();
        next = existing.position[changedFrom->context] + 1;
      }
      // In pseudo mode every entry is overwritten and cleared of fuzzy, whatever was matched.
      if (translate) entry.translation = translate(original), entry.fuzzy = false;
      catalog.entries.push_back(std::move(entry));
    }
    // A scenario with only speaker lines writes no .po file.
    if (catalog.entries.empty()) continue;
    auto text = writeCatalog(catalog);
    if (!text) {
      printError(kCommand, text.error());
      return kExitFailure;
    }
    // The file name is the lowercased scenario name, the same form used in the contexts and in
    // `Existing`. A write failure stops the run with earlier scenario files already written.
    if (auto done = writeText(dir + "/" + scenario + ".po", *text); !done) {
      printError(kCommand, done.error());
      return kExitFailure;
    }
  }
  // The engine's own texts after the names; a name that is also one of them has its entry.
  for (std::string_view text : systemTexts()) {
    const std::string original(text);
    // An engine text equal to a speaker name keeps the speaker entry, so it is not added twice.
    if (!names.insert(original).second) continue;
    CatalogEntry entry{"", original, "", "system", false};
    if (auto it = existing.system.find(original); it != existing.system.end())
      entry.translation = it->second.translation, entry.fuzzy = it->second.fuzzy;
    if (translate) entry.translation = translate(original), entry.fuzzy = false;
    system.entries.push_back(entry);
  }
  // System texts that were there and are neither stay.
  for (const auto& [original, entry] : existing.system)
    if (!names.count(original)) system.entries.push_back(entry);
  auto text = writeCatalog(system);
  if (!text) {
    printError(kCommand, text.error());
    return kExitFailure;
  }
  // system.po is written before the manifest, and the first failure ends the run.
  for (auto done : {writeText(dir + "/" + kSystemCatalog, *text),
                    writeText(dir + "/" + std::string(kPackManifest), manifestJson(manifest))})
    if (!done) {
      printError(kCommand, done.error());
      return kExitFailure;
    }
  return kExitOk;
}

int extract(Args rest) {
  auto args = parseArgs(rest, {"--language"});
  if (!args) return usageError("tl extract", args.error().fault);
  if (args->help) {
    std::fputs(kExtractUsage, stdout);
    return kExitOk;
  }
  if (args->positional.size() != 2) return usageError("tl extract", "needs GAME and DIR");
  // Null when --language was not given; the empty string then lets `extractInto` take the language
  // from elsewhere.
  const std::string* language = args->option("--language");
  return extractInto(std::string(args->positional[0]), std::string(args->positional[1]),
                     language ? *language : "", nullptr);
}

// Accented Latin 2.4 times as long as the visible text, tags kept where they stood.
std::string pseudoText(const std::string& original) {
  // Every non-space character here lies in Latin-1 or U+0100..U+017F, which the two-byte encoder
  // below relies on. The trailing space is removed from the result at the end.
  static const std::u32string kWords = U"Ŀörém ïpšûm dôlőr šít àmét, çönšéçtëtûr àdïpîšçîñg éłït ";
  std::string out;
  std::size_t cycle = 0;
  auto pseudo = [&](std::size_t characters) {
    // Example: a run of 5 characters gives ceil(12.0) = 12 characters; a run of 0 gives nothing.
    const auto n = static_cast<std::size_t>(std::ceil(double(characters) * 2.4));
    std::u32string piece;
    // `cycle` carries on across pieces, so text split by tags continues the word list instead of
    // restarting it.
    for (std::size_t i = 0; i < n; ++i) piece += kWords[cycle++ % kWords.size()];
    // U+0100..U+017F and the Latin-1 letters are two bytes each in UTF-8.
    for (char32_t c : piece) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  };
  // Counts visible characters since the last tag; each tag ends the run, and its pseudo text is
  // emitted before the tag.
  std::size_t run = 0;
  for (std::size_t i = 0; i < original.size();) {
    const char c = original[i];
    std::size_t end = i;
    if (c == '[')
      end = original.find(']', i);
    else if (c == '<')
      end = original.find('>', i);
    else if (c == '%') {
      // A '%' followed by digits is kept as a unit. Example: "%12x" scans to the 'x', steps back
      // to the '2', and keeps "%12". A bare '%' steps back to `i` and is counted as an ordinary
      // character.
      end = i + 1;
      while (end < original.size() && original[end] >= '0' && original[end] <= '9') ++end;
      --end;
    } else if (original.compare(i, 3, "\xEF\xBC\x84") == 0 && i + 6 <= original.size()) {
      // These six bytes, the marker and the three after it, are copied as they stand.
      end = i + 5;
    }
    // An unclosed '[' or '<' yields npos and is counted as ordinary text.
    if (end != i && end != std::string::npos) {
      pseudo(run);
      run = 0;
      // Bracket, percent and six-byte spans are copied, but angle-bracket spans are left out of
      // the output.
      if (c != '<') out += original.substr(i, end - i + 1);
      i = end + 1;
      continue;
    }
    // UTF-8 continuation bytes are not counted, so `run` is a count of code points, not bytes.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++run;
    ++i;
  }
  pseudo(run);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int pseudo(Args rest) {
  auto args = parseArgs(rest, {});
  if (!args) return usageError("tl pseudo", args.error().fault);
  if (args->help) {
    std::fputs(kPseudoUsage, stdout);
    return kExitOk;
  }
  if (args->positional.size() != 2) return usageError("tl pseudo", "needs GAME and DIR");
  // Pseudo mode is `extract` with `pseudoText` as the translator and the language left to the
  // manifest or folder name.
  return extractInto(std::string(args->positional[0]), std::string(args->positional[1]), "",
                     pseudoText);
}

// A missing folder yields an empty list; the sort makes the output order stable.
std::vector<std::string> poFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec))
    if (item.path().extension() == ".po") files.push_back(item.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

int stats(Args rest) {
  auto args = parseArgs(rest, {});
  if (!args) return usageError("tl stats", args.error().fault);
  if (args->help) {
    std::fputs(kStatsUsage, stdout);
    return kExitOk;
  }
  if (args->positional.size() != 1) return usageError("tl stats", "needs PACK");
  const std::vector<std::string> files = poFiles(std::string(args->positional[0]));
  // An empty or missing folder is a failure rather than a table of zeros.
  if (files.empty()) {
    printError(kCommand, Error{std::string(args->positional[0]), "", "holds no PO files"});
    return kExitFailure;
  }
  int status = kExitOk;
  std::size_t all = 0, done = 0, fuzzy = 0;
  std::printf("%-24s %8s %10s %6s\n", "file", "entries", "translated", "fuzzy");
  for (const std::string& file : files) {
    auto catalog = readCatalogFile(file);
    if (!catalog) {
      printError(kCommand, catalog.error());
      // An unreadable catalogue makes the exit status 1, but the other files are still counted.
      status = kExitFailure;
      continue;
    }
    std::size_t t = 0, f = 0;
    for (const CatalogEntry& e : catalog->entries) {
      f += e.fuzzy;
      // Fuzzy entries are counted apart whether or not they hold text; "translated" means
      // non-empty and not fuzzy.
      t += !e.fuzzy && !e.translation.empty();
    }
    std::printf("%-24s %8zu %10zu %6zu\n", std::string(baseName(file)).c_str(),
                catalog->entries.size(), t, f);
    all += catalog->entries.size();
    done += t;
    fuzzy += f;
  }
  std::printf("%-24s %8zu %10zu %6zu\n", "total", all, done, fuzzy);
  return status;
}

int lint(Args rest) {
  auto args = parseArgs(rest, {});
  if (!args) return usageError("tl lint", args.error().fault);
  if (args->help) {
    std::fputs(kLintUsage, stdout);
    return kExitOk;
  }
  if (args->positional.size() != 2) return usageError("tl lint", "needs GAME and PACK");
  const std::string game(args->positional[0]), dir(args->positional[1]);
  std::size_t faults = 0;
  auto report = [&](const std::string& where, const std::string& what) {
    std::printf("%s: %s\n", where.c_str(), what.c_str());
    ++faults;
  };

  const std::string manifestPath = dir + "/" + std::string(kPackManifest);
  auto bytes = readFile(manifestPath);
  if (!bytes) {
    printError(kCommand, bytes.error());
    return kExitFailure;
  }
  auto manifest = parseManifest(*bytes, manifestPath);
  if (!manifest) {
    printError(kCommand, manifest.error());
    return kExitFailure;
  }
  // Only archives named in the manifest are checked; a missing or unreadable archive is reported
  // like a changed one.
  for (const auto& [file, expected] : manifest->archives) {
    auto hash = fileSha256(game + "/" + file);
    if (!hash || *hash != expected) report(manifestPath, "made for another version of " + file);
  }
  std::string fontPath;
  // A font file inside the pack is preferred; otherwise the installed family is looked up, and an
  // empty path means no font.
  if (!manifest->fontFile.empty() && fileExists(dir + "/" + manifest->fontFile))
    fontPath = dir + "/" + manifest->fontFile;
  else
    fontPath = installedFontFile(manifest->fontFamily);
  auto font = fontPath.empty() ? nullptr : ProportionalFont::open(fontPath);
  if (!font) {
    printError(kCommand, Error{manifestPath, "font", "no such font, or not one FreeType opens"});
    return kExitFailure;
  }
  // The player sets what the pack's face lacks in the message face (the game's default
  // one here), so only a glyph neither has is missing.
  font->setFallback(resolveFontFile("ＭＳ 明朝"));

  TranslationPack pack;
  pack.manifest = *manifest;
  for (const std::string& file : poFiles(dir)) {
    auto catalog = readCatalogFile(file);
    if (!catalog) {
      // An unreadable catalogue counts as a fault, and the check continues with the rest.
      report(file, catalog.error().fault);
      continue;
    }
    addCatalog(pack, *catalog);
  }
  auto scenarios = readScenarios(game);
  if (!scenarios) {
    printError(kCommand, scenarios.error());
    return kExitFailure;
  }

  const Rect area = proportionalTextArea(false);
  std::set<std::pair<std::string, std::int32_t>> inGame;
  // Reports unknown tags and missing glyphs for one translated text. The layout uses 1<<20
  // (1048576) pixels for both bounds, so overflow cannot matter here, only `missing`.
  auto checkText = [&](const std::string& context, const std::string& text) {
    const MarkedText marked = parseMarkup(text);
    for (const std::string& tag : marked.unknown) report(context, "unknown tag " + tag);
    PageLayout one = font->layOut(std::span(&marked, 1), 1 << 20, 1 << 20, manifest->fontSize);
    if (!one.missing.empty()) {
      std::u32string missing = one.missing;
      std::string utf8;
      // Encodes each missing code point as UTF-8, so the report can show the characters
      // themselves.
      for (char32_t c : missing) {
        std::string s;
        if (c < 0x80)
          s = char(c);
        else if (c < 0x800)
          s = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
          s = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        else
          s = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
               char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        utf8 += s;
      }
      report(context, "the font has no glyph for " + utf8);
    }
    return marked;
  };
  for (const Scenario& s : *scenarios) {
    const std::string scenario = lowerAscii(s.name);
    std::map<int, std::vector<MarkedText>> pages;
    std::map<int, std::string> firstOfPage;
    for (const VisibleLine& line : visibleLines(s.bytes)) {
      if (line.kind == VisibleKind::Speaker) {
        // Speaker names get only the tag and glyph checks, and only when the pack translates them.
        if (auto t = translatedSystemText(pack, sjisToUtf8(line.text)))
          checkText("name '" + sjisToUtf8(line.text) + "'", *t);
        continue;
      }
      // Recorded before the pack lookup, so every current non-speaker line counts as existing for
      // the stale check after the loop.
      inGame.insert({scenario, line.offset});
      auto it = pack.lines.find({scenario, line.offset});
      if (it == pack.lines.end()) continue;
      const CatalogEntry& entry = it->second;
      // A changed original is reported once here. Its key is already in `inGame`, so the check
      // after the loop does not report it again.
      if (entry.original != sjisToUtf8(line.text)) {
        report(entry.context, "stale: the game's line is now \"" + sjisToUtf8(line.text) + "\"");
        continue;
      }
      // Fuzzy and untranslated entries are not laid out, so they cannot be reported as
      // overflowing.
      if (entry.fuzzy || entry.translation.empty()) continue;
      MarkedText marked = checkText(entry.context, entry.translation);
      // Only text lines are gathered into pages; choices and titles get just the tag and glyph
      // checks.
      if (line.kind == VisibleKind::Text) {
        // `emplace` keeps the first context of each page, which becomes the place an overflow is
        // reported.
        firstOfPage.emplace(line.page, entry.context);
        pages[line.page].push_back(std::move(marked));
      }
    }
    for (const auto& [page, paragraphs] : pages) {
      // `fit` starts at the pack's font size. When it reports no fit, the pixel size and line
      // count it ended at are printed.
      PageLayout fitted = font->fit(paragraphs, area.w, area.h, manifest->fontSize);
      if (!fitted.fits)
        report(firstOfPage[page], "the page overflows the message window even at " +
                                      std::to_string(fitted.pixelSize) + " pixels (" +
                                      std::to_string(fitted.lines) + " lines)");
    }
  }
  // Pack lines whose scenario and offset the game no longer has are stale.
  for (const auto& [key, entry] : pack.lines)
    if (!inGame.count(key)) report(entry.context, "stale: the game has no such line");
  // The engine's own texts show in the pack's face as well.
  for (std::string_view text : systemTexts())
    if (auto t = translatedSystemText(pack, text))
      checkText("system '" + std::string(text) + "'", *t);
  return faults == 0 ? kExitOk : kExitFailure;
}

}  // namespace

// Entry point for "tl": `runSubcommand` selects one of the four handlers by the first argument and
// passes the remaining arguments to it.
int tlCommand(Args args) {
  return runSubcommand(
      args, kCommand, kUsage,
      {{"extract", extract}, {"lint", lint}, {"stats", stats}, {"pseudo", pseudo}});
}

}  // namespace torvan::tool
