#include "save/slots.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "archive/archive_index.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "frame/compose.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "modes/notice.h"
#include "save/global_update.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"

namespace torvan {

namespace {

constexpr int kCommentMax = 30;
constexpr int kSpeakerMax = 19;  // and its zero, in a 20-byte field
constexpr int kSceneRedrawTransition = 7;
constexpr int kNoticeSavedMs = 500;
constexpr int kNoticeLoadMs = 300;
constexpr std::size_t kStringBytes = Variables::kStringBytes;
constexpr std::size_t kTitleAt = 9 * kStringBytes;  // the chapter title in the string block

bool validSlot(int slot) {
  return slot >= 1 && slot <= kQuickSaveSlot;
}

// Holds the busy flag for an operation and gives back the value it had, so a caller
// that holds it too (the list dialog) keeps it.
class BusyScope {
 public:
  explicit BusyScope(Engine& e) : e_(e), saved_(e.run.busy) { e.run.busy = 1; }
  ~BusyScope() { e_.run.busy = saved_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Engine& e_;
  std::int32_t saved_;
};

template <std::size_t N>
void putText(std::array<char, N>& field, std::string_view sjis) {
  setField(field, cutSjis(sjis, N - 1));
}

template <std::size_t N, std::size_t M>
void copyBytes(std::array<char, N>& to, const std::array<char, M>& from) {
  to.fill(0);
  std::memcpy(to.data(), from.data(), std::min(N, M));
}

std::string description(const Engine& e) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string title(cutSjis(fieldString(e.page.chapterTitle), 63));
  char text[96] = {};
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d  %s", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                title.c_str());
  return std::string(text, strnlen(text, 94));
}

// The size of the scenario a load would reload under that name, found as the reload
// finds it ("qz_data2.tvn" first); -1 when the game has none.
std::int64_t scenarioSize(const Engine& e, std::string_view name) {
  for (const ArchiveIndex* index : {&e.archives.script[1], &e.archives.script[0]})
    if (const std::int32_t at = findEntry(*index, name); at >= 0)
      return index->sizes[std::size_t(at)];
  return -1;
}

void refuse(Engine& e, const Error& error) {
  warn(error.text() + "; not loaded");
  e.showMessage("Error!", "ロードできませんでした。\n" + error.text(), MessageIcon::Stop);
}

std::string defaultPlayerName() {
  if (const SettingField* f = findSettingField("PlayerName"))
    if (auto s = utf8ToSjis(f->stringDefaultUtf8)) return *s;
  return {};
}

// Steps 10 to 16 of a load: the banks, the record, the page, the log, the history and
// the names go back into the engine. Held back for after the scenario reload: the
// interpreter-enabled and next-line flags and the resume position.
void restoreState(Engine& e, const SlotImage& s) {
  using namespace resume;
  Variables& v = e.vars;
  v.flg.bytes = s.flg;
  v.reserved = s.reserved;
  v.val = s.val;
  v.sys = s.sys;
  v.readMarks.bytes = s.readMarks;
  v.t.bytes = s.t;
  v.sys[sys::kAutoSpeed] = 0;
  v.sys[sys::kSkipButton] = 0;
  e.run.skipState = 0;

  const auto& r = s.resume;
  ScriptState& sc = e.script;
  sc.depth = r[kDepth];
  for (int i = 0; i < ScriptState::kMaxDepth; ++i) {
    sc.stack[std::size_t(i)].offset = r[kFrames + i];
    copyBytes(sc.stack[std::size_t(i)].name, s.names.frames[std::size_t(i)]);
  }
  e.page.windowShown = r[kWindowShown] != 0;
  e.run.waitTicks = r[kWaitTicks];
  e.run.charDelay = r[kCharDelay];
  e.run.waitMode = r[kWaitMode];
  e.run.gameMode = r[kGameMode];
  sc.lastWasGrb = r[kGrb] != 0;
  e.page.column = r[kColumn];
  e.page.row = r[kRow];
  e.page.wideSpacing = r[kWideSpacing] != 0;
  e.page.colour = r[kColour];
  sc.lineStart = r[kLineStart];
  sc.size = r[kScenarioSize];
  sc.column = r[kLineColumn];
  v.sys[sys::kFullScreenText] = r[kFullScreenText];
  e.history.counter = r[kHistoryCounter];
  e.page.empty = r[kPageEmpty] != 0;
  e.run.choiceState = 0;
  // The waits of the game that was left do not belong to the one loaded.
  e.run.sleepTicks = 0;
  e.run.voiceWait = false;
  e.run.textSkip = false;
  sc.clearInsertion();

  e.log.restore(std::span<const std::uint8_t, TextLog::kSavedBytes>(s.log), r[kLogCount],
                r[kLogWritePos]);
  copyBytes(sc.line, s.line);
  for (int i = 0; i < 9; ++i) {
    const std::size_t at = std::size_t(i) * kStringBytes;
    v.setString(i, std::string_view(s.strings.data() + at, kStringBytes));
  }
  // Entry 9 is the chapter title too, and may run on into the next 32 bytes.
  const std::string_view title(s.strings.data() + kTitleAt, 64);
  v.setString(9, title);
  setField(e.page.chapterTitle, cutSjis(title, 63));
  for (int row = 0; row < TextPage::kRows; ++row)
    for (int col = 0; col < TextPage::kColumns; ++col) {
      const std::size_t at = std::size_t(row * TextPage::kColumns + col);
      e.page.grid[std::size_t(row)][std::size_t(col)] = s.grid[at];
      e.page.colours[std::size_t(row)][std::size_t(col)] = s.colours[at];
    }
  PageHistory& h = e.history;
  for (std::size_t k = 0; k < PageHistory::kSlots; ++k) {
    for (int row = 0; row < TextPage::kRows; ++row)
      std::memcpy(h.pages[k][std::size_t(row)].data(),
                  s.historyPages[k].data() + row * TextPage::kColumns, TextPage::kColumns);
    h.sys23[k] = s.historySys23[k];
    copyBytes(h.pictures[k], s.historyPictures[k]);
    h.pictures[k].back() = 0;
    copyBytes(h.voiceLists[k], s.historyVoices[k]);
    h.voiceLists[k].back() = 0;
    h.textModes[k] = s.historyTextModes[k];
  }
  h.voices.fill(0);

  // The names: every field whole.
  const SlotNames& n = s.names;
  copyBytes(sc.current, n.current);
  copyBytes(sc.loadedName, n.loaded);
  e.surfaces.layers.backgroundName = fieldString(n.background);
  copyBytes(sc.sprites, n.sprites);
  copyBytes(sc.recordStart, n.recordStart);
  e.sound.loopSe = fieldString(n.loopSe);
  e.sound.lastVoice = fieldString(n.lastVoice);
  // A speaker of 20 bytes fills its field without a terminator; it is cut whole.
  setField(e.page.speaker, cutSjis(std::string_view(n.speaker.data(), n.speaker.size()), 20));

  // The names entered since the save win, also on the name plate.
  v.setString(0, e.settings.playerName);
  v.setString(1, e.settings.playerName2);
  if (e.page.speaker[0] != 0) {
    if (v.sys[80] == 1) setField(e.page.speaker, v.string(0));
    if (v.sys[80] == 2) setField(e.page.speaker, v.string(1));
  }
  const std::string fallback = defaultPlayerName();
  v.sys[6] = (v.string(0) == fallback && v.string(1) == fallback) ? 0 : 1;
}

// The scene of the save, shown with transition 7.
void rebuildScene(Engine& e) {
  auto& sys = e.vars.sys;
  sys[9] = 1;
  const std::string name = e.surfaces.layers.backgroundName;
  const char first = name.empty() ? 0 : name[0];
  if (first == 'A' || first == 'a' || first == 'S' || first == 's')
    SetBackground(e, name, true);
  else
    e.surfaces.background.fill(0, 0, 0);
  SetSprites(e, fieldString(e.script.sprites));
  Redraw(e, kSceneRedrawTransition);
  sys[9] = 0;
}

bool writeSlot(Engine& e, int slot, bool quiet, std::string_view comment) {
  if (!validSlot(slot)) return false;
  if (!quiet) e.vars.sys[sys::kAutoSpeed] = 0;
  BusyScope busy(e);
  std::unique_ptr<SlotImage> image = CaptureSlot(e);
  putText(image->comment, cutSjis(comment, kCommentMax));
  const std::string path = SlotPath(e, slot);
  if (Status s = writeFileAtomic(path, SlotBytes(*image)); !s) {
    warn(s.error().text() + "; the slot keeps what it had");
    e.showMessage("Error!", "セーブできませんでした。\n" + s.error().text(), MessageIcon::Stop);
    return false;
  }
  UpdateGlobalData(e);
  if (!quiet) ShowNotice(e, "セーブしました", kNoticeSavedMs);
  if (slot <= kLastSlotRemembered) {
    e.settings.lastSaveSlot = slot;
    SettingsStore store(e.options.settingsFile, "KANOVELLA");
    const std::pair<std::string, std::int32_t> last[] = {{"LastSaveSlot", slot}};
    store.writeInts(last);
  }
  return true;
}

}  // namespace

std::string SlotPath(const Engine& e, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "save/save%02d.dat", slot);
  return e.savePath(name);
}

void MakeThumbnail(const Surface& scene, std::span<std::uint8_t> out) {
  constexpr int kBox = 5;
  std::fill(out.begin(), out.end(), 0);
  if (scene.width < kThumbnailWidth * kBox || scene.height < kThumbnailHeight * kBox ||
      out.size() < std::size_t(kThumbnailWidth * kThumbnailHeight * 3))
    return;
  std::array<std::uint32_t, kThumbnailWidth * 3> sums{};
  for (int ty = 0; ty < kThumbnailHeight; ++ty) {
    sums.fill(0);
    for (int dy = 0; dy < kBox; ++dy) {
      const std::uint8_t* row = scene.row(ty * kBox + dy);
      for (int tx = 0; tx < kThumbnailWidth; ++tx) {
        const std::uint8_t* p = row + tx * kBox * 3;
        std::uint32_t* s = &sums[std::size_t(tx) * 3];
        for (int dx = 0; dx < kBox; ++dx, p += 3) {
          s[0] += p[0];
          s[1] += p[1];
          s[2] += p[2];
        }
      }
    }
    std::uint8_t* dst = out.data() + std::size_t(ty) * kThumbnailWidth * 3;
    for (std::size_t i = 0; i < sums.size(); ++i)
      dst[i] = std::uint8_t((sums[i] + kBox * kBox / 2) / (kBox * kBox));
  }
}

Surface ThumbnailSurface(const SlotImage& image) {
  Surface s;
  s.resize(kThumbnailWidth, kThumbnailHeight);
  for (int y = 0; y < kThumbnailHeight; ++y)
    std::memcpy(s.row(y), image.thumbnail.data() + std::size_t(y) * kThumbnailWidth * 3,
                std::size_t(kThumbnailWidth) * 3);
  return s;
}

std::unique_ptr<SlotImage> CaptureSlot(Engine& e) {
  using namespace resume;
  auto image = std::make_unique<SlotImage>();
  SlotImage& s = *image;
  putText(s.description, description(e));
  const Variables& v = e.vars;
  s.flg = v.flg.bytes;
  s.reserved = v.reserved;
  s.val = v.val;
  s.sys = v.sys;
  s.readMarks = v.readMarks.bytes;
  s.t = v.t.bytes;

  const ScriptState& sc = e.script;
  auto& r = s.resume;
  r[kDepth] = sc.depth;
  for (int i = 0; i < ScriptState::kMaxDepth; ++i) {
    r[kFrames + i] = sc.stack[std::size_t(i)].offset;
    copyBytes(s.names.frames[std::size_t(i)], sc.stack[std::size_t(i)].name);
    s.names.frames[std::size_t(i)].back() = 0;
  }
  r[kWindowShown] = e.page.windowShown;
  r[kWaitTicks] = e.run.waitTicks;
  r[kCharDelay] = e.run.charDelay;
  r[kWaitMode] = e.run.waitMode;
  r[kGameMode] = e.run.gameMode;
  r[kGrb] = sc.lastWasGrb;
  r[kColumn] = e.page.column;
  r[kRow] = e.page.row;
  r[kWideSpacing] = e.page.wideSpacing;
  r[kColour] = e.page.colour;
  r[kLogCount] = e.log.count;
  r[kLogWritePos] = e.log.writePos;
  r[kInterpreterEnabled] = e.run.interpreterEnabled;
  r[kNextLine] = sc.nextLine;
  r[kLineStart] = sc.lineStart;
  // During a choice the game resumes by running the choice's line again.
  std::int32_t at = sc.pc;
  if (e.run.choiceState != 0) at = v.sys[10] != 0 ? v.sys[10] : sc.lineStart;
  r[kResumeAt] = at;
  r[kScenarioSize] = sc.size;
  r[kLineColumn] = sc.column;
  r[kFullScreenText] = v.sys[sys::kFullScreenText];
  r[kHistoryCounter] = e.history.counter;
  r[kPageEmpty] = e.page.empty;

  const auto saved = e.log.savedLines();
  std::copy(saved.begin(), saved.end(), s.log.begin());
  copyBytes(s.line, sc.line);
  s.line.back() = 0;

  SlotNames& n = s.names;
  putText(n.current, sc.currentName());
  putText(n.loaded, fieldString(sc.loadedName));
  putText(n.background, e.surfaces.layers.backgroundName);
  putText(n.sprites, fieldString(sc.sprites));
  putText(n.recordStart, fieldString(sc.recordStart));
  putText(n.loopSe, e.sound.loopSe);
  putText(n.lastVoice, e.sound.lastVoice);
  putText(n.speaker, cutSjis(fieldString(e.page.speaker), kSpeakerMax));

  for (int i = 0; i < 9; ++i) {
    const std::string text = v.string(i);
    std::memcpy(s.strings.data() + std::size_t(i) * kStringBytes, text.data(),
                std::min(text.size(), kStringBytes - 1));
  }
  // Entry 9 shares its bytes with the chapter title: the title when there is one.
  std::string nine(cutSjis(fieldString(e.page.chapterTitle), 63));
  if (nine.empty()) nine = v.string(9);
  std::memcpy(s.strings.data() + kTitleAt, nine.data(), nine.size());

  for (int row = 0; row < TextPage::kRows; ++row) {
    std::memcpy(s.grid.data() + row * TextPage::kColumns, e.page.grid[std::size_t(row)].data(),
                TextPage::kColumns);
    std::memcpy(s.colours.data() + row * TextPage::kColumns,
                e.page.colours[std::size_t(row)].data(), TextPage::kColumns);
  }
  const PageHistory& h = e.history;
  for (std::size_t k = 0; k < PageHistory::kSlots; ++k) {
    for (int row = 0; row < TextPage::kRows; ++row)
      std::memcpy(s.historyPages[k].data() + row * TextPage::kColumns,
                  h.pages[k][std::size_t(row)].data(), TextPage::kColumns);
    s.historySys23[k] = h.sys23[k];
    copyBytes(s.historyPictures[k], h.pictures[k]);
    copyBytes(s.historyVoices[k], h.voiceLists[k]);
    s.historyTextModes[k] = h.textModes[k];
  }
  MakeThumbnail(e.surfaces.scene, s.thumbnail);
  return image;
}

bool SaveSlot(Engine& e, int slot, bool quiet) {
  return writeSlot(e, slot, quiet, "");
}

bool QuickSave(Engine& e) {
  // The comment goes in with the save itself: one write, never a quick save without it.
  return writeSlot(e, kQuickSaveSlot, false, "Quick Save");
}

bool LoadSlot(Engine& e, int slot, bool quiet) {
  if (!validSlot(slot)) return false;
  const std::string path = SlotPath(e, slot);
  if (!fileExists(path)) return false;
  // Read and checked whole before anything in the engine changes.
  auto data = readFile(path, 1 << 20);
  if (!data) {
    refuse(e, data.error());
    return false;
  }
  auto parsed = ParseSlot(*data, path);
  if (!parsed) {
    refuse(e, parsed.error());
    return false;
  }
  const SlotImage& s = **parsed;
  if (Status ok = CheckSlot(s, path); !ok) {
    refuse(e, ok.error());
    return false;
  }
  const std::string scenario = fieldString(s.names.loaded);
  const std::int64_t size = scenarioSize(e, scenario);
  if (size < 0) {
    refuse(e, Error{path, "loaded scenario", "'" + sjisToUtf8(scenario) + "' is not in the game"});
    return false;
  }
  // Past the end of the scenario the game holds, the story would stand still for good.
  if (const std::int32_t at = s.resume[resume::kResumeAt]; at > size) {
    refuse(e, Error{path, "resume position",
                    "is " + std::to_string(at) + ", past the end of '" + sjisToUtf8(scenario) +
                        "' (" + std::to_string(size) + " bytes)"});
    return false;
  }

  StopAllSounds(e);
  e.page.windowShown = false;
  e.run.skipState = 0;
  e.vars.sys[sys::kSkipButton] = 0;
  e.vars.sys[sys::kAutoSpeed] = 0;
  StopLoopSe(e);
  std::optional<BusyScope> busy(e);
  e.run.interpreterEnabled = 0;
  UpdateGlobalData(e);
  SetMusic(e, 0);
  if (slot <= kLastSlotWithLoadCue) PlaySoundCue(e, "SSE06");
  if (!quiet) ShowNotice(e, "ロードします", kNoticeLoadMs);
  const std::int32_t before = e.vars.sys[sys::kMusicPlaying];

  restoreState(e, s);
  UpdateGlobalData(e);

  const std::int32_t music = e.vars.sys[sys::kMusicPlaying];
  if (music != before) {
    e.vars.sys[sys::kMusicPlaying] = 0;
    SetMusic(e, music);
  }
  rebuildScene(e);

  using namespace resume;
  LoadScenario(e, scenario, ScenarioTarget::Story);
  e.script.nextLine = s.resume[kNextLine] != 0;
  e.run.interpreterEnabled = s.resume[kInterpreterEnabled] != 0 ? 1 : 0;
  e.script.pc = s.resume[kResumeAt];

  // The read state the page had when it was saved, not the one of the page left.
  const std::int32_t mark = e.vars.sys[sys::kPageReadMark];
  e.run.textRead = mark >= 0 && e.vars.readMarks.get(std::size_t(mark));
  if (!e.run.textRead) e.run.skipState = 0;
  if (!e.sound.loopSe.empty()) PlaySound(e, e.sound.loopSe);
  busy.reset();
  e.applyToolStrip();
  return true;
}

bool QuickLoad(Engine& e) {
  return LoadSlot(e, kQuickSaveSlot, false);
}

std::optional<SlotHeader> ReadSlotHeader(const Engine& e, int slot) {
  if (!validSlot(slot)) return std::nullopt;
  auto opened = openStreamForReading(SlotPath(e, slot));
  if (!opened) return std::nullopt;
  std::FILE* f = *opened;
  SlotHeader h;
  const std::size_t n = std::fread(h.bytes.data(), 1, h.bytes.size(), f);
  std::fclose(f);
  if (n != h.bytes.size()) return std::nullopt;
  return h;
}

Result<std::string> WriteSlotComment(Engine& e, int slot, std::string_view text) {
  const std::string path = SlotPath(e, slot);
  if (!validSlot(slot)) return Error{path, "", "no such slot"};
  if (!fileExists(path)) return Error{path, "", "the slot is empty"};
  auto data = readFile(path, 1 << 20);
  if (!data) return data.error();
  if (data->size() != kSlotFileBytes)
    return Error{path, "", std::to_string(data->size()) + " bytes: not a save slot; left alone"};
  const std::string stored(cutSjis(text, kCommentMax));
  std::uint8_t* field = data->data() + 96;
  std::memset(field, 0, 32);
  std::memcpy(field, stored.data(), stored.size());
  if (Status s = writeFileAtomic(path, *data); !s) return s.error();
  return stored;
}

Status DeleteSlot(Engine& e, int slot) {
  if (!validSlot(slot)) return Error{SlotPath(e, slot), "", "no such slot"};
  return removeFile(SlotPath(e, slot));
}

}  // namespace torvan
