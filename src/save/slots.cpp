/*
 * Saves the engine into numbered slot files and loads them back. A save takes a full slot image
 * with captureSlot, puts the comment into it, writes the file atomically and only then updates the
 * global data. A load reads, parses and checks the whole file, confirms that its scenario exists
 * and that the resume position lies inside it, and only then hands the image to putSlotBack.
 * putSlotBack stops sound and skip, restores the state, music and scene, reloads the scenario and
 * applies the held resume words last.
 */
#include "save/slots.h"

#include <cstdio>
#include <cstring>

#include "archive/archive_index.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "modes/extra_screens.h"
#include "modes/notice.h"
#include "save/global_update.h"
#include "save/slot_state.h"
#include "script/interpreter.h"
#include "script/scene_changes.h"
#include "script/story_frame.h"
#include "script/story_translation.h"
#include "sound/sound_system.h"

namespace torvan {

namespace {

// Thirty bytes of comment in a 32-byte field always leave zeros behind the text.
constexpr int kCommentMax = 30;
constexpr int kSceneRedrawTransition = 7;
constexpr int kNoticeSavedMs = 500;
constexpr int kNoticeLoadMs = 300;

// Slots 0 and below, and above the quick-save slot 99, are refused.
bool validSlot(int slot) {
  return slot >= 1 && slot <= kQuickSaveSlot;
}

// The size of the scenario a load would reload under that name, found as the reload
// finds it ("qz_data2.tvn" first); -1 when the game has none.
std::int64_t scenarioSize(const Engine& e, std::string_view name) {
  // script[1] is searched first, so a name found in both indexes gives the size from script[1].
  for (const ArchiveIndex* index : {&e.archives.script[1], &e.archives.script[0]})
    if (const std::int32_t at = FindEntry(*index, name); at >= 0)
      return index->sizes[std::size_t(at)];
  return -1;
}

// LoadSlot calls this only before putSlotBack, so a refused load leaves the engine as it was.
void refuse(Engine& e, const Error& error) {
  warn(error.text() + "; not loaded");
  e.showMessage("Error!",
                systemText(e.translation, "ロードできませんでした。").utf8 + "\n" + error.text(),
                MessageIcon::Stop);
}

// The scene of the save, shown with transition 7 (or as a cut).
void rebuildScene(Engine& e, bool cut) {
  auto& sys = e.vars.sys;
  sys[sys::kFullScreenRedraw] = 1;
  const std::string name = e.surfaces.layers.backgroundName;
  const char first = name.empty() ? 0 : name[0];
  // Only names beginning with A or S, in either case, are loaded as backgrounds; any other name,
  // or none, leaves a black background.
  if (first == 'A' || first == 'a' || first == 'S' || first == 's')
    SetBackground(e, name, true);
  else
    e.surfaces.background.fill(0, 0, 0);
  SetSprites(e.surfaces, e.archives, fieldString(e.script.sprites));
  Redraw(e, cut ? 0 : kSceneRedrawTransition);
  sys[sys::kFullScreenRedraw] = 0;
}

// The slot file from the current state, with its comment, then the global data. The
// player sees nothing of it but a message box when the file cannot be written.
bool writeSlot(Engine& e, int slot, std::string_view comment) {
  std::unique_ptr<SlotImage> image = captureSlot(e);
  // Set after the capture so the comment travels in the same single write.
  setField(image->comment, cutSjis(comment, kCommentMax));
  const std::string path = slotPath(e, slot);
  if (Status s = writeFileAtomic(path, slotBytes(*image)); !s) {
    warn(s.error().text() + "; the slot keeps what it had");
    e.showMessage(
        "Error!",
        systemText(e.translation, "セーブできませんでした。").utf8 + "\n" + s.error().text(),
        MessageIcon::Stop);
    return false;
  }
  // Global data is written only once the slot file is in place.
  UpdateGlobalData(e);
  return true;
}

void rememberLastSlot(Engine& e, int slot) {
  // Slots above 60, the quick-save slot among them, leave LastSaveSlot as it was; otherwise it is
  // stored in the settings and written to the settings file at once.
  if (slot > kLastSlotRemembered) return;
  e.settings.lastSaveSlot = slot;
  SettingsStore store(e.options.settingsFile, "KANOVELLA");
  const std::pair<std::string, std::int32_t> last[] = {{"LastSaveSlot", slot}};
  store.writeInts(last);
}

}  // namespace

std::string slotPath(const Engine& e, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "save/save%02d.dat", slot);
  return e.savePath(name);
}

void makeThumbnail(const Surface& scene, std::span<std::uint8_t> out) {
  constexpr int kBox = 5;
  // Zeroed first, so a scene smaller than 5 times the thumbnail in either direction, or a short
  // buffer, gives an all-black thumbnail; scene pixels past that area are ignored.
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
    // Rounded to nearest: a box summing to 2512 gives (2512 + 12) / 25 = 100, one summing to 2513
    // gives 101.
    for (std::size_t i = 0; i < sums.size(); ++i)
      dst[i] = std::uint8_t((sums[i] + kBox * kBox / 2) / (kBox * kBox));
  }
}

Surface thumbnailSurface(const SlotImage& image) {
  Surface s;
  s.resize(kThumbnailWidth, kThumbnailHeight);
  // The image packs 3 bytes per pixel, row after row; each row is copied into the surface through
  // row(y).
  for (int y = 0; y < kThumbnailHeight; ++y)
    std::memcpy(s.row(y), image.thumbnail.data() + std::size_t(y) * kThumbnailWidth * 3,
                std::size_t(kThumbnailWidth) * 3);
  return s;
}

bool SaveSlot(Engine& e, int slot, bool quiet) {
  if (!validSlot(slot)) return false;
  // Auto is switched off before the capture, so a non-quiet save stores auto speed 0 in its sys
  // bank.
  if (!quiet) e.vars.sys[sys::kAutoSpeed] = 0;
  BusyScope busy(e.run);
  if (!writeSlot(e, slot, "")) return false;
  if (!quiet) ShowNotice(e, "セーブしました", kNoticeSavedMs);
  rememberLastSlot(e, slot);
  return true;
}

bool QuickSave(Engine& e) {
  e.vars.sys[sys::kAutoSpeed] = 0;
  BusyScope busy(e.run);
  // The comment goes in with the save itself: one write, never a quick save without it.
  // The quick-save slot is past the remembered ones: "LastSaveSlot" stays.
  if (!writeSlot(e, kQuickSaveSlot, "Quick Save")) return false;
  ShowNotice(e, "セーブしました", kNoticeSavedMs);
  return true;
}

bool LoadSlot(Engine& e, int slot, bool quiet) {
  if (!validSlot(slot)) return false;
  const std::string path = slotPath(e, slot);
  // A slot with no file fails silently: no warning and no message box.
  if (!fileExists(path)) return false;
  // Read and checked whole before anything in the engine changes.
  auto data = readFile(path, 1 << 20);
  if (!data) {
    refuse(e, data.error());
    return false;
  }
  auto parsed = parseSlot(*data, path);
  if (!parsed) {
    refuse(e, parsed.error());
    return false;
  }
  const SlotImage& s = **parsed;
  if (Status ok = checkSlot(s, path); !ok) {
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

  // Slots 1..20 get the cue whether or not quiet; a load from a file always uses the transition.
  putSlotBack(e, s, slot <= kLastSlotWithLoadCue, quiet, false);
  return true;
}

void putSlotBack(Engine& e, const SlotImage& s, bool cue, bool quiet, bool cut) {
  const std::string scenario = fieldString(s.names.loaded);
  // Sounds, skip and auto stop and the interpreter is switched off before any state changes; the
  // saved interpreter flag returns only after the scenario reload.
  StopAllSounds(e.soundSystem());
  e.page.windowShown = false;
  e.run.skipState = 0;
  e.vars.sys[sys::kSkipButton] = 0;
  e.vars.sys[sys::kAutoSpeed] = 0;
  StopLoopSe(e.soundSystem());
  std::optional<BusyScope> busy(e.run);
  e.run.interpreterEnabled = 0;
  UpdateGlobalData(e);
  e.setMusic(0);
  if (cue) PlaySoundCue(e.soundSystem(), "SSE06");
  if (!quiet) ShowNotice(e, "ロードします", kNoticeLoadMs);
  // Read after setMusic(0); the saved music starts only when the restored word differs from it,
  // and the word is zeroed before setMusic gets the saved number.
  const std::int32_t before = e.vars.sys[sys::kMusicPlaying];

  restoreSlotState(e, s);
  UpdateGlobalData(e);

  const std::int32_t music = e.vars.sys[sys::kMusicPlaying];
  if (music != before) {
    e.vars.sys[sys::kMusicPlaying] = 0;
    e.setMusic(music);
  }
  rebuildScene(e, cut);

  using namespace resume;
  // The reload comes first; next line, interpreter flag and position are set only after it,
  // restoreSlotState leaving them to this step.
  LoadScenario(e, scenario, ScenarioTarget::Story);
  e.script.nextLine = s.resume[kNextLine] != 0;
  e.run.interpreterEnabled = s.resume[kInterpreterEnabled] != 0 ? 1 : 0;
  e.script.pc = s.resume[kResumeAt];
  restoreTranslatedPage(e);

  // The read state the page had when it was saved, not the one of the page left.
  const std::int32_t mark = e.vars.sys[sys::kPageReadMark];
  // A negative mark counts as unread, and an unread page turns skip off.
  e.run.textRead = mark >= 0 && e.vars.readMarks.get(std::size_t(mark));
  if (!e.run.textRead) e.run.skipState = 0;
  if (!e.sound.loopSe.empty()) PlaySound(e.soundSystem(), e.sound.loopSe);
  releaseClosedScreens(e);
  busy.reset();
  e.applyToolStrip();
}

// Slot 99 is above 20, so a quick load plays no cue but does show the notice.
bool quickLoad(Engine& e) {
  return LoadSlot(e, kQuickSaveSlot, false);
}

std::optional<SlotHeader> ReadSlotHeader(const Engine& e, int slot) {
  if (!validSlot(slot)) return std::nullopt;
  auto opened = openStreamForReading(slotPath(e, slot));
  if (!opened) return std::nullopt;
  std::FILE* f = *opened;
  SlotHeader h;
  const std::size_t n = std::fread(h.bytes.data(), 1, h.bytes.size(), f);
  std::fclose(f);
  // A file shorter than the header gives nothing; the bytes read are not checked further.
  if (n != h.bytes.size()) return std::nullopt;
  return h;
}

Result<std::string> WriteSlotComment(Engine& e, int slot, std::string_view text) {
  const std::string path = slotPath(e, slot);
  if (!validSlot(slot)) return Error{path, "", "no such slot"};
  if (!fileExists(path)) return Error{path, "", "the slot is empty"};
  auto data = readFile(path, 1 << 20);
  if (!data) return data.error();
  // Only a file of exactly the slot size is rewritten.
  if (data->size() != kSlotFileBytes)
    return Error{path, "", std::to_string(data->size()) + " bytes: not a save slot; left alone"};
  const std::string stored(cutSjis(text, kCommentMax));
  // The 32 bytes from offset 96 are cleared and the cut text laid in, at most 30 bytes, so the
  // field always ends in zeros.
  std::uint8_t* field = data->data() + 96;
  std::memset(field, 0, 32);
  std::memcpy(field, stored.data(), stored.size());
  if (Status s = writeFileAtomic(path, *data); !s) return s.error();
  return stored;
}

Status DeleteSlot(Engine& e, int slot) {
  if (!validSlot(slot)) return Error{slotPath(e, slot), "", "no such slot"};
  return removeFile(slotPath(e, slot));
}

}  // namespace torvan
