// torvan-tool save: shows what a save slot and the global data hold, for players and
// authors who want to see inside them.
#include <cstdio>
#include <string>

#include "archive/png_io.h"
#include "base/file_io.h"
#include "base/sjis.h"
#include "commands.h"
#include "core/json_text.h"
#include "save/global_data.h"
#include "save/slot_file.h"
#include "save/slots.h"
#include "script/variables.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

// Prefix handed to usageError and printError, so every message from the save subcommands names the
// command.
constexpr std::string_view kCommand = "save";

constexpr const char* kUsage =
    "usage: torvan-tool save SUBCOMMAND [ARGS...]\n"
    "Shows what a save slot (save/saveNN.dat) or the global data (save0.dat, kaiso.dat)\n"
    "of a save folder holds.\n\n"
    "subcommands:\n"
    "  show FILE                  a slot's fields as JSON\n"
    "  thumbnail FILE -o OUT.png  a slot's 160 x 120 thumbnail as a PNG\n"
    "  global DIR                 save0.dat and kaiso.dat of a save folder as JSON\n\n"
    "'torvan-tool save SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

constexpr const char* kShowUsage =
    "usage: torvan-tool save show FILE\n"
    "Prints the slot's fields as JSON: the header (date, detail, comment), the flag banks\n"
    "as lists of set bits, VAL and SYS as their non-zero values, the resume record by\n"
    "name, the names, the string variables, the page, the text log and the page history.\n"
    "\"check\" says whether the player would load the slot, or why not.\n";

constexpr const char* kThumbnailUsage =
    "usage: torvan-tool save thumbnail FILE -o OUT.png\n"
    "Writes the slot's thumbnail (the scene when it was saved, 160 x 120) as a PNG.\n";

constexpr const char* kGlobalUsage =
    "usage: torvan-tool save global DIR\n"
    "Prints the global data of a save folder as JSON: the flag areas of save0.dat (EVR,\n"
    "seen pictures, unlocked scenes, read marks) as lists of set bits, and the playlists\n"
    "of kaiso.dat with their names.\n";

// Keeps only the bytes before the first NUL and converts them from Shift-JIS to UTF-8. With no
// NUL, find gives npos and the whole view is kept. For example, "AB\0junk" becomes "AB".
std::string text(std::string_view sjis) {
  return sjisToUtf8(sjis.substr(0, sjis.find('\0')));
}

// Fixed-size fields go through slotText first and then get the same NUL cut and conversion.
template <std::size_t N>
std::string text(const std::array<char, N>& field) {
  return text(slotText(field));
}

// Lists the numbers of the set bits, where bit n is bit (n & 7) of byte n >> 3, lowest bit first.
// It stops at limit or at the end of bytes, whichever comes first, so a short buffer gives fewer
// bits instead of reading past it. For example, {0x05, 0x80} with limit 16 gives [0, 2, 15].
Json setBits(std::span<const std::uint8_t> bytes, std::size_t limit) {
  Json out = Json::array();
  for (std::size_t n = 0; n < limit && (n >> 3) < bytes.size(); ++n)
    if ((bytes[n >> 3] >> (n & 7)) & 1) out.push_back(std::int64_t(n));
  return out;
}

// Left-pads the decimal form with zeros to at least `digits` characters; longer numbers stay as
// they are. For example, (7, 3) gives "007" and (1234, 3) gives "1234".
std::string zeroPadded(int n, int digits) {
  std::string s = std::to_string(n);
  return std::string(s.size() < std::size_t(digits) ? std::size_t(digits) - s.size() : 0, '0') + s;
}

// Zero values are dropped. Each other value is keyed by the letter plus its zero-padded index, so
// values[12] == 5 with 'V' and 3 gives "V012": 5.
Json nonZero(std::span<const std::int32_t> values, char letter, int digits) {
  Json out = Json::object();
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] != 0) out[letter + zeroPadded(int(i), digits)] = values[i];
  return out;
}

// Reads a page as 20 rows of 100 bytes, 2000 bytes from grid. NULs become spaces so that text()
// does not cut a row at its first empty cell. Trailing blanks are then trimmed, so an empty row
// prints as "".
Json gridRows(const std::uint8_t* grid) {
  Json rows = Json::array();
  for (int r = 0; r < 20; ++r) {
    std::string row(reinterpret_cast<const char*>(grid + r * 100), 100);
    for (char& c : row)
      if (c == 0) c = ' ';
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(text(row));
  }
  return rows;
}

// Names each word listed in kWords, plus the nine frame words from kFrames on, each paired with
// its frame name from the slot's names. Any other word among 0..63 that is non-zero goes under
// "otherWords", keyed by its decimal index. That key is left out when there are none.
Json resumeObject(const SlotImage& s) {
  using namespace resume;
  const auto& r = s.resume;
  static constexpr std::pair<const char*, int> kWords[] = {
      {"depth", kDepth},
      {"windowShown", kWindowShown},
      {"waitTicks", kWaitTicks},
      {"charDelay", kCharDelay},
      {"waitMode", kWaitMode},
      {"gameMode", kGameMode},
      {"grb", kGrb},
      {"column", kColumn},
      {"row", kRow},
      {"wideSpacing", kWideSpacing},
      {"colour", kColour},
      {"logCount", kLogCount},
      {"logWritePos", kLogWritePos},
      {"interpreterEnabled", kInterpreterEnabled},
      {"nextLine", kNextLine},
      {"lineStart", kLineStart},
      {"resumeAt", kResumeAt},
      {"scenarioSize", kScenarioSize},
      {"lineColumn", kLineColumn},
      {"fullScreenText", kFullScreenText},
      {"historyCounter", kHistoryCounter},
      {"pageEmpty", kPageEmpty},
  };
  Json o = Json::object();
  for (auto [name, word] : kWords) o[name] = r[std::size_t(word)];
  Json frames = Json::array();
  for (int i = 0; i < 9; ++i) {
    Json f = Json::object();
    f["name"] = text(s.names.frames[std::size_t(i)]);
    f["offset"] = r[std::size_t(kFrames + i)];
    frames.push_back(f);
  }
  o["frames"] = frames;
  Json others = Json::object();
  for (int w = 0; w < 64; ++w) {
    // A word counts as named when it lies in the frame range or equals any kWords entry, so no
    // word appears both by name and under otherWords.
    bool named = w >= kFrames && w < kFrames + 9;
    for (auto [name, word] : kWords) named = named || word == w;
    if (!named && r[std::size_t(w)] != 0) others[std::to_string(w)] = r[std::size_t(w)];
  }
  if (!others.empty()) o["otherWords"] = others;
  return o;
}

// Builds the JSON printed by show, reading every section straight from the parsed slot image.
Json slotObject(const SlotImage& s, const std::string& path) {
  Json o = Json::object();
  SlotHeader h;
  // SlotHeader reads date, detail and comment from one 128-byte block. So the 96 description bytes
  // and the 32 comment bytes are laid back to back before its accessors run.
  std::memcpy(h.bytes.data(), s.description.data(), 96);
  std::memcpy(h.bytes.data() + 96, s.comment.data(), 32);
  Json header = Json::object();
  header["date"] = text(h.date());
  header["detail"] = text(h.detail());
  header["comment"] = text(h.comment());
  o["header"] = header;
  // A failed check does not stop the output: the error's text takes the place of "loads", and
  // every other field is still listed.
  const Status check = checkSlot(s, path);
  o["check"] = check ? std::string("loads") : check.error().text();
  // Bit limits are 1024 flags, 10000 T bits and 80001 read marks; setBits also stops at the end of
  // each array.
  o["flg"] = setBits(s.flg, 1024);
  o["t"] = setBits(s.t, 10000);
  o["readMarks"] = setBits(s.readMarks, 80001);
  o["val"] = nonZero(s.val, 'V', 3);
  o["sys"] = nonZero(s.sys, 'S', 3);
  // Reports only how many reserved bytes are non-zero, not their values.
  int reservedBytes = 0;
  for (std::uint8_t b : s.reserved) reservedBytes += b != 0;
  o["reservedNonZeroBytes"] = reservedBytes;
  o["resume"] = resumeObject(s);
  const SlotNames& n = s.names;
  Json names = Json::object();
  names["current"] = text(n.current);
  names["loaded"] = text(n.loaded);
  names["background"] = text(n.background);
  names["sprites"] = text(n.sprites);
  names["spare"] = text(n.spare);
  names["recordStart"] = text(n.recordStart);
  names["loopSe"] = text(n.loopSe);
  names["lastVoice"] = text(n.lastVoice);
  names["speaker"] = text(n.speaker);
  o["names"] = names;
  Json strings = Json::array();
  // The first nine strings are 32 bytes each at offset 32 * i. The tenth is 64 bytes at offset
  // 288, ending at byte 352.
  for (int i = 0; i < 10; ++i)
    strings.push_back(text(std::string_view(s.strings.data() + 32 * i, i == 9 ? 64 : 32)));
  o["strings"] = strings;
  o["line"] = text(s.line);
  Json page = Json::object();
  page["rows"] = gridRows(s.grid.data());
  o["page"] = page;
  Json log = Json::object();
  // The line count comes from the resume record, not from the log bytes. It is capped at 200 lines
  // of 70 bytes, and a zero or negative count lists no lines.
  const std::int32_t count = s.resume[resume::kLogCount];
  log["count"] = count;
  log["writePos"] = s.resume[resume::kLogWritePos];
  Json lines = Json::array();
  for (int i = 0; i < count && i < 200; ++i)
    lines.push_back(
        text(std::string_view(reinterpret_cast<const char*>(s.log.data()) + 70 * i, 70)));
  log["lines"] = lines;
  o["log"] = log;
  Json history = Json::object();
  history["counter"] = s.resume[resume::kHistoryCounter];
  Json pages = Json::array();
  // All 20 history pages are listed whatever the counter holds; "slot" is just the array index.
  for (std::size_t k = 0; k < 20; ++k) {
    Json p = Json::object();
    p["slot"] = int(k);
    p["rows"] = gridRows(s.historyPages[k].data());
    p["picture"] = text(s.historyPictures[k]);
    p["voices"] = text(s.historyVoices[k]);
    p["sys23"] = s.historySys23[k];
    p["textMode"] = s.historyTextModes[k];
    pages.push_back(p);
  }
  history["pages"] = pages;
  o["pageHistory"] = history;
  return o;
}

void print(const Json& o) {
  const std::string json = jsonText(o);
  std::fwrite(json.data(), 1, json.size(), stdout);
}

// A read error is returned unchanged; otherwise parseSlot decides whether the bytes form a slot.
Result<std::unique_ptr<SlotImage>> readSlot(const std::string& path) {
  auto data = readFile(path, 1 << 20);
  if (!data) return data.error();
  return parseSlot(*data, path);
}

// Takes exactly one slot file. A read or parse failure prints its error and exits with
// kExitFailure; a failed check still prints and exits with kExitOk.
int show(Args args) {
  auto parsed = parseArgs(args, {});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kShowUsage, stdout);
    return kExitOk;
  }
  if (parsed->positional.size() != 1) return usageError(kCommand, "show takes one slot file");
  const std::string path(parsed->positional[0]);
  auto slot = readSlot(path);
  if (!slot) {
    printError(kCommand, slot.error());
    return kExitFailure;
  }
  print(slotObject(**slot, path));
  return kExitOk;
}

int thumbnail(Args args) {
  auto parsed = parseArgs(args, {"-o", "--output"});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kThumbnailUsage, stdout);
    return kExitOk;
  }
  // Accepts -o or --output, and -o wins when both are given.
  const std::string* out = parsed->option("-o");
  if (!out) out = parsed->option("--output");
  if (parsed->positional.size() != 1 || !out)
    return usageError(kCommand, "thumbnail takes one slot file and -o OUT.png");
  auto slot = readSlot(std::string(parsed->positional[0]));
  if (!slot) {
    printError(kCommand, slot.error());
    return kExitFailure;
  }
  // Renders the slot's thumbnail surface and writes it as a PNG. A write error exits with failure.
  if (Status s = writePng(*out, thumbnailSurface(**slot)); !s) {
    printError(kCommand, s.error());
    return kExitFailure;
  }
  return kExitOk;
}

// save0.dat and kaiso.dat are read independently. A missing or unreadable file prints its error
// and sets exit status 1, while the other file is still shown. With both failing, the output is an
// empty object.
int global(Args args) {
  auto parsed = parseArgs(args, {});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kGlobalUsage, stdout);
    return kExitOk;
  }
  if (parsed->positional.size() != 1) return usageError(kCommand, "global takes a save folder");
  const std::string dir(parsed->positional[0]);
  int status = kExitOk;
  Json o = Json::object();
  const std::string save0 = dir + "/save0.dat";
  if (auto data = readFile(save0, 1 << 20)) {
    // A wrong size only warns; the bytes are still merged and shown as far as they go.
    if (data->size() != kGlobalFlagsFileBytes)
      printError(kCommand,
                 Error{save0, "",
                       std::to_string(data->size()) + " bytes instead of " +
                           std::to_string(kGlobalFlagsFileBytes) + "; shown as far as it goes"});
    Variables vars;
    mergeGlobalFlags(*data, vars);
    Json flags = Json::object();
    flags["evr"] = setBits(vars.evr.bytes, 1024);
    flags["picturesSeen"] = setBits(vars.pictureSeen.bytes, 2000);
    flags["scenesUnlocked"] = setBits(vars.sceneUnlocked.bytes, 2000);
    flags["readMarks"] = setBits(vars.readMarks.bytes, 80001);
    o["save0"] = flags;
  } else {
    printError(kCommand, data.error());
    status = kExitFailure;
  }
  const std::string kaiso = dir + "/kaiso.dat";
  if (auto data = readFile(kaiso, 1 << 20)) {
    if (data->size() != Playlists::kFileBytes)
      printError(kCommand, Error{kaiso, "",
                                 std::to_string(data->size()) +
                                     " bytes instead of 2640; shown as far as it goes"});
    Playlists lists;
    readPlaylists(*data, lists);
    Json playlists = Json::array();
    for (int k = 0; k < Playlists::kSlots; ++k) {
      Json slot = Json::object();
      slot["name"] = text(lists.names[std::size_t(k)]);
      Json entries = Json::array();
      // A playlist ends at its first zero entry, so values after a zero are not shown.
      for (std::int32_t v : lists.entries[std::size_t(k)]) {
        if (v == 0) break;
        entries.push_back(v);
      }
      slot["entries"] = entries;
      playlists.push_back(slot);
    }
    o["playlists"] = playlists;
  } else {
    printError(kCommand, data.error());
    status = kExitFailure;
  }
  print(o);
  return status;
}

}  // namespace

// Dispatches to show, thumbnail or global by the first argument, with kUsage for the bare command.
int saveCommand(Args args) {
  return runSubcommand(args, kCommand, kUsage,
                       {{"show", show}, {"thumbnail", thumbnail}, {"global", global}});
}

}  // namespace torvan::tool
