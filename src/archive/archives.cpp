/*
 * Opens the engine's fixed set of archives, deciding for each whether the game folder's copy or
 * the disc copy is read, and serves scenario entries with the second script archive taking
 * precedence. Records refused while an index was read have already been warned about, so they are
 * registered in `warned` under the same key that warnEntry uses, which keeps every entry warning
 * to once per run. describeMissingGame inspects the game folder to explain in one line why the
 * scenario archive was not found.
 */
#include "archive/archives.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// With an empty folder the bare file name is used, which resolves against the current directory.
std::string inFolder(const std::string& folder, std::string_view file) {
  if (folder.empty()) return std::string(file);
  return folder + "/" + std::string(file);
}

// The game folder's copy wins; archives that may stay on the install disc are looked
// for at the disc path next. That path is a prefix written by the installer, so the
// file name is appended to it as it stands.
ArchiveIndex openGeneral(const std::string& gameDir, const std::string& cdDir,
                         std::string_view file, bool onDisc) {
  std::string path = inFolder(gameDir, file);
  // The disc path is tried only for disc archives whose game copy is missing and when a disc path
  // is set; if it is absent too, the game path is kept and readArchiveIndex gives an empty index.
  if (onDisc && !fileExists(path) && !cdDir.empty()) {
    std::string discPath = cdDir + std::string(file);
    if (fileExists(discPath)) path = discPath;
  }
  return readArchiveIndex(path, ArchiveLayout::General);
}

// Path, newline, then the upper-cased name: warnings for names that differ only in ASCII case
// share one key.
std::string entryKey(const std::string& path, std::string_view name) {
  return path + '\n' + upperAscii(name);
}

// The index already warned about its refused records when it was read.
void markRefused(OnceWarnings& warned, const ArchiveIndex& index) {
  for (const auto& [at, fault] : index.refused)
    warned.markWarned(entryKey(index.path, index.names[static_cast<std::size_t>(at)]));
}

std::string numbered(std::string_view stem, int number) {
  return std::string(stem) + std::to_string(number) + ".tvn";
}

}  // namespace

void Archives::openScriptArchives(const std::string& gameDir) {
  script[0] = readArchiveIndex(inFolder(gameDir, "qz_data.tvn"), ArchiveLayout::Script);
  script[1] = readArchiveIndex(inFolder(gameDir, "qz_data2.tvn"), ArchiveLayout::Script);
  // This must come after the reads, because the key uses each index's final path.
  for (const ArchiveIndex& index : script) markRefused(warned, index);
}

void Archives::openArchives(const std::string& gameDir, const std::string& cdDir) {
  gra[0] = openGeneral(gameDir, cdDir, "qz_gra.tvn", true);
  gra[1] = openGeneral(gameDir, cdDir, "qz_gra2.tvn", false);
  gra[2] = openGeneral(gameDir, cdDir, "qz_gra3.tvn", false);
  gjp = openGeneral(gameDir, cdDir, "qz_gjp.tvn", false);
  for (int i = 0; i < 5; ++i)
    wav[i] = openGeneral(gameDir, cdDir, numbered("qz_wav", i + 1), false);
  // The sound archives are numbered from 0 and may all be on the disc; the ogg archives are
  // numbered from 1, and only the first may be on the disc.
  for (int i = 0; i < 3; ++i) se[i] = openGeneral(gameDir, cdDir, numbered("qz_se", i), true);
  for (int i = 0; i < 3; ++i)
    ogg[i] = openGeneral(gameDir, cdDir, numbered("qz_ogg", i + 1), i == 0);
  bgm = openGeneral(gameDir, cdDir, "qz_bgm.tvn", true);
  anim[0] = openGeneral(gameDir, cdDir, "qz_anim.tvn", false);
  anim[1] = openGeneral(gameDir, cdDir, "qz_anim2.tvn", false);
  auto mark = [this](std::span<const ArchiveIndex> indexes) {
    for (const ArchiveIndex& index : indexes) markRefused(warned, index);
  };
  mark(gra);
  // Single indexes are passed as spans of one.
  mark({&gjp, 1});
  mark(wav);
  mark(se);
  mark(ogg);
  mark({&bgm, 1});
  mark(anim);
}

void Archives::warnEntry(const ArchiveIndex& index, std::string_view name, const Error& fault) {
  warned.warn(entryKey(index.path, name), fault);
}

void Archives::warnMissing(std::string_view kind, std::string_view name, std::string_view where) {
  // The key contains no archive path, so a missing name is warned about once, whichever archives
  // were searched; the message converts the Shift-JIS name to UTF-8.
  const std::string upper = upperAscii(name);
  warned.warn(
      std::string(kind) + " missing\n" + upper,
      "no " + std::string(kind) + " \"" + sjisToUtf8(upper) + "\" in " + std::string(where));
}

std::string describeMissingGame(const std::string& gameDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Uses the error_code overload, so a folder that cannot be checked is reported as missing
  // instead of throwing.
  if (!fs::is_directory(gameDir, ec)) return gameDir + ": no such folder";
  std::string line = gameDir + ": no game here: the scenario archive qz_data.tvn is missing";

  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
  };
  std::vector<std::string> archives, others;
  std::string wrongCase;
  // Listing stops quietly at the first error; whatever was gathered before it is still described.
  for (fs::directory_iterator it(gameDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string l = lower(name);
    // Records the name as written when it equals the scenario archive's name apart from ASCII
    // case.
    if (l == "qz_data.tvn") wrongCase = name;
    const bool archive = l.starts_with("qz_") && l.ends_with(".tvn");
    (archive ? archives : others).push_back(name);
  }
  std::sort(archives.begin(), archives.end());
  std::sort(others.begin(), others.end());
  auto some = [](const std::vector<std::string>& names) {
    std::string out;
    // Shows at most four names; six names give the first four followed by ", ...".
    const std::size_t shown = std::min<std::size_t>(names.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > shown) out += ", ...";
    return out;
  };
  // A case mismatch is reported first, then other archives, then unrelated files, then an empty
  // folder.
  if (!wrongCase.empty())
    return line + "; " + wrongCase +
           " differs only in case (file names are case-sensitive here: rename the archives "
           "to lower case)";
  if (!archives.empty()) return line + "; found only " + some(archives);
  if (!others.empty())
    return line + "; found " + std::to_string(others.size()) + " other file" +
           (others.size() == 1 ? "" : "s") + " (" + some(others) +
           "), no qz_*.tvn archive among them";
  return line + "; the folder is empty";
}

Result<Bytes> Archives::readScript(std::string_view name) const {
  // The second script archive is searched before the first, so its entries override entries of the
  // same name.
  for (const ArchiveIndex* index : {&script[1], &script[0]}) {
    std::int32_t at = FindEntry(*index, name);
    if (at < 0) continue;
    // The archive that names the entry is the one read, even when that read fails:
    // an older copy in the other archive would silently run stale story.
    auto data = ReadEntry(*index, at);
    if (!data) return data.error();
    // Negation is its own inverse, so this restores the plain bytes.
    negateBytes(*data);
    return data;
  }
  return Error{"qz_data.tvn", std::string(name), "no such scenario"};
}

}  // namespace torvan
