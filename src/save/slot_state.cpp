#include "save/slot_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "base/sjis.h"
#include "core/engine.h"
#include "save/slots.h"

namespace torvan {

namespace {

constexpr std::size_t kStringBytes = Variables::kStringBytes;
constexpr std::size_t kTitleAt = 9 * kStringBytes;  // the chapter title in the string block
constexpr std::size_t kTitleMax = 63;

enum class Way { Capture, Restore };

// How one engine field crosses into its slot field and back. Capturing only reads the
// engine and writes the image; restoring only reads the image and writes the engine.
template <Way W>
struct Walk {
  static constexpr bool kCapture = W == Way::Capture;
  using Image = std::conditional_t<kCapture, SlotImage, const SlotImage>;
  using State = std::conditional_t<kCapture, const Engine, Engine>;

  // The same value both ways: the banks, most words of the resume record.
  template <class S, class T>
  static void same(S& slot, T& engine) {
    if constexpr (kCapture)
      slot = engine;
    else
      engine = slot;
  }

  // A flag of the engine; any word but 0 sets it.
  template <class S, class T>
  static void flag(S& word, T& engine) {
    if constexpr (kCapture)
      word = engine;
    else
      engine = word != 0;
  }

  // A word the file keeps but the load applies itself, after the scenario reload.
  template <class S>
  static void held([[maybe_unused]] S& word, [[maybe_unused]] std::int32_t value) {
    if constexpr (kCapture) word = value;
  }

  // A zero-terminated text copied whole, bytes after its zero too. The slot's copy always
  // ends in a zero. The engine's copy does too unless zeroEnd is false: the call frames
  // and the line come back as the file has them, the loader's check having refused a
  // file where they have no zero.
  template <class S, class T>
  static void text(S& slot, T& engine, [[maybe_unused]] bool zeroEnd = true) {
    if constexpr (kCapture) {
      copyBytes(slot, engine);
      slot.back() = 0;
    } else {
      copyBytes(engine, slot);
      if (zeroEnd) engine.back() = 0;
    }
  }

  // A name up to its zero; the slot's copy is cut before a split two-byte character.
  // An engine field of fixed width comes back whole, a string up to the zero.
  template <class S, class T>
  static void name(S& slot, T& engine) {
    constexpr bool isString = std::is_same_v<std::remove_const_t<T>, std::string>;
    if constexpr (kCapture && isString)
      putText(slot, engine);
    else if constexpr (kCapture)
      putText(slot, fieldString(engine));
    else if constexpr (isString)
      engine = fieldString(slot);
    else
      copyBytes(engine, slot);
  }

  // A page of text: 20 rows of the engine, one run of bytes in the file.
  template <class S, class T>
  static void rows(S& slot, T& engine) {
    for (int row = 0; row < TextPage::kRows; ++row) {
      auto* flat = slot.data() + row * TextPage::kColumns;
      if constexpr (kCapture)
        std::memcpy(flat, engine[std::size_t(row)].data(), TextPage::kColumns);
      else
        std::memcpy(engine[std::size_t(row)].data(), flat, TextPage::kColumns);
    }
  }

  template <class S, class T>
  static void copyBytes(S& to, const T& from) {
    to.fill(0);
    std::memcpy(to.data(), from.data(), std::min(to.size(), from.size()));
  }
  template <std::size_t N>
  static void putText(std::array<char, N>& field, std::string_view sjis) {
    setField(field, cutSjis(sjis, N - 1));
  }
};

std::string description(const Engine& e) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string title(cutSjis(fieldString(e.page.chapterTitle), kTitleMax));
  char text[96] = {};
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d  %s", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                title.c_str());
  return std::string(text, strnlen(text, 94));
}

// During a choice the game resumes by running the choice's line again.
std::int32_t resumePosition(const Engine& e) {
  if (e.run.choiceState == 0) return e.script.pc;
  return e.vars.sys[10] != 0 ? e.vars.sys[10] : e.script.lineStart;
}

std::string defaultPlayerName() {
  if (const SettingField* f = findSettingField("PlayerName"))
    if (auto s = utf8ToSjis(f->stringDefaultUtf8)) return *s;
  return {};
}

// The one list of what a slot holds of the engine, in file order, walked one way or the
// other. Restoring also does, at their places in the list, what a load puts over what
// the file says: auto and skip stay off, no choice or wait of the game left runs on, and
// the names entered since the save win. The interpreter-enabled and next-line flags and
// the resume position are left to the loader, which applies them after the reload.
template <Way W>
void walkState(typename Walk<W>::Image& s, typename Walk<W>::State& e, bool thumbnail = true) {
  using namespace resume;
  constexpr Walk<W> w{};
  constexpr bool capturing = w.kCapture;
  constexpr bool restoring = !capturing;
  if constexpr (capturing) w.putText(s.description, description(e));
  auto& v = e.vars;
  w.same(s.flg, v.flg.bytes);
  w.same(s.reserved, v.reserved);
  w.same(s.val, v.val);
  w.same(s.sys, v.sys);
  w.same(s.readMarks, v.readMarks.bytes);
  w.same(s.t, v.t.bytes);
  if constexpr (restoring) {
    v.sys[sys::kAutoSpeed] = 0;
    v.sys[sys::kSkipButton] = 0;
    e.run.skipState = 0;
  }

  auto& r = s.resume;
  auto& sc = e.script;
  for (int i = 0; i < ScriptState::kMaxDepth; ++i) {
    w.same(r[kFrames + i], sc.stack[std::size_t(i)].offset);
    w.text(s.names.frames[std::size_t(i)], sc.stack[std::size_t(i)].name, /*zeroEnd=*/false);
  }
  // The words that are engine values as they stand, and the engine's flags.
  using Word = std::conditional_t<capturing, const std::int32_t, std::int32_t>;
  const std::pair<int, Word*> words[] = {{kDepth, &sc.depth},
                                         {kWaitTicks, &e.run.waitTicks},
                                         {kCharDelay, &e.run.charDelay},
                                         {kWaitMode, &e.run.waitMode},
                                         {kGameMode, &e.run.gameMode},
                                         {kColumn, &e.page.column},
                                         {kRow, &e.page.row},
                                         {kColour, &e.page.colour},
                                         {kLineStart, &sc.lineStart},
                                         {kScenarioSize, &sc.size},
                                         {kLineColumn, &sc.column},
                                         {kFullScreenText, &v.sys[sys::kFullScreenText]},
                                         {kHistoryCounter, &e.history.counter}};
  for (auto [word, value] : words) w.same(r[std::size_t(word)], *value);
  using Flag = std::conditional_t<capturing, const bool, bool>;
  const std::pair<int, Flag*> flags[] = {{kWindowShown, &e.page.windowShown},
                                         {kGrb, &sc.lastWasGrb},
                                         {kWideSpacing, &e.page.wideSpacing},
                                         {kPageEmpty, &e.page.empty}};
  for (auto [word, value] : flags) w.flag(r[std::size_t(word)], *value);
  w.held(r[kInterpreterEnabled], e.run.interpreterEnabled);
  w.held(r[kNextLine], sc.nextLine);
  w.held(r[kResumeAt], resumePosition(e));
  if constexpr (restoring) {
    e.run.choiceState = 0;
    // The waits of the game that was left do not belong to the one loaded.
    e.run.sleepTicks = 0;
    e.run.voiceWait = false;
    e.run.textSkip = false;
    sc.clearInsertion();
  }

  // The text log: its lines, and its count and write position from the resume record.
  if constexpr (capturing) {
    const auto saved = e.log.savedLines();
    std::copy(saved.begin(), saved.end(), s.log.begin());
    r[kLogCount] = e.log.count;
    r[kLogWritePos] = e.log.writePos;
  } else {
    e.log.restore(std::span<const std::uint8_t, TextLog::kSavedBytes>(s.log), r[kLogCount],
                  r[kLogWritePos]);
  }
  w.text(s.line, sc.line, /*zeroEnd=*/false);

  // The string variables. Entry 9 shares its bytes with the chapter title, which may run
  // on into the next 32: the slot holds the title when there is one.
  for (int i = 0; i < 9; ++i) {
    auto* at = s.strings.data() + std::size_t(i) * kStringBytes;
    if constexpr (capturing) {
      const std::string text = v.string(i);
      std::memcpy(at, text.data(), std::min(text.size(), kStringBytes - 1));
    } else {
      v.setString(i, std::string_view(at, kStringBytes));
    }
  }
  if constexpr (capturing) {
    std::string nine(cutSjis(fieldString(e.page.chapterTitle), kTitleMax));
    if (nine.empty()) nine = v.string(9);
    std::memcpy(s.strings.data() + kTitleAt, nine.data(), nine.size());
  } else {
    const std::string_view title(s.strings.data() + kTitleAt, kTitleMax + 1);
    v.setString(9, title);
    setField(e.page.chapterTitle, cutSjis(title, kTitleMax));
  }

  w.rows(s.grid, e.page.grid);
  w.rows(s.colours, e.page.colours);
  auto& h = e.history;
  for (std::size_t k = 0; k < PageHistory::kSlots; ++k) {
    w.rows(s.historyPages[k], h.pages[k]);
    w.same(s.historySys23[k], h.sys23[k]);
    w.text(s.historyPictures[k], h.pictures[k]);
    w.text(s.historyVoices[k], h.voiceLists[k]);
    w.same(s.historyTextModes[k], h.textModes[k]);
  }
  // The voices of the page being read are not saved.
  if constexpr (restoring) h.voices.fill(0);

  auto& n = s.names;
  w.name(n.current, sc.current);
  w.name(n.loaded, sc.loadedName);
  w.name(n.background, e.surfaces.layers.backgroundName);
  w.name(n.sprites, sc.sprites);
  w.name(n.recordStart, sc.recordStart);
  w.name(n.loopSe, e.sound.loopSe);
  w.name(n.lastVoice, e.sound.lastVoice);
  // The slot holds the speaker's first 19 bytes and a zero; one that another writer let
  // fill all 20 comes back cut before a split character.
  if constexpr (capturing)
    w.name(n.speaker, e.page.speaker);
  else
    setField(e.page.speaker, cutSjis(std::string_view(n.speaker.data(), n.speaker.size()), 20));

  if constexpr (restoring) {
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
  if constexpr (capturing)
    if (thumbnail) makeThumbnail(e.surfaces.scene, s.thumbnail);
}

}  // namespace

std::unique_ptr<SlotImage> captureSlot(const Engine& e, bool thumbnail) {
  auto image = std::make_unique<SlotImage>();
  walkState<Way::Capture>(*image, e, thumbnail);
  return image;
}

void restoreSlotState(Engine& e, const SlotImage& image) {
  walkState<Way::Restore>(image, e);
}

}  // namespace torvan
