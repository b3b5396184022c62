// Commands that change game-wide state: variables, read marks, the clear count, the
// chapter title, skip and auto, waits, and the menus a script may open.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/log.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/name_entry.h"
#include "modes/quick_buttons.h"
#include "save/global_update.h"
#include "save/save_list.h"
#include "save/slots.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"

namespace torvan {

namespace {

constexpr int kReadMarkLast = 80000;
constexpr int kTitleMax = 63;
constexpr int kPassMs = 30;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "V" and its decimal index at the start of text; -1 when text does not start so or
// the index lies outside the bank.
int valueIndex(std::string_view& text) {
  if (text.empty() || (text[0] != 'V' && text[0] != 'v')) return -1;
  std::size_t i = 1;
  std::int64_t n = 0;
  while (i < text.size() && isDigit(text[i]) && n < 100000) n = n * 10 + (text[i++] - '0');
  const bool ok = i > 1 && n < 1000;
  text = text.substr(i);
  return ok ? static_cast<int>(n) : -1;
}

// Read marks: the first time a mark is met the text is unread, and with "Seen" on,
// skipping stops there.
void MarkRead(Engine& e, std::int32_t n) {
  if (n < 0 || n > kReadMarkLast) return;
  e.run.textRead = e.vars.readMarks.get(static_cast<std::size_t>(n));
  e.vars.sys[sys::kPageReadMark] = e.run.textRead ? n : -1;
  if (e.run.textRead) return;
  e.vars.readMarks.set(static_cast<std::size_t>(n), true);
  // Skipping to the next choice stops at unread text whatever "Seen" says.
  if (e.settings.seen == 1 || e.run.skipState == 2) {
    e.run.skipState = 0;
    e.vars.sys[sys::kSkipButton] = 0;
    updateQuickButtons(e);
  }
}

}  // namespace

void clearSkipAndAuto(Engine& e) {
  auto& sys = e.vars.sys;
  e.run.skipState = 0;
  sys[sys::kSkipButton] = 0;
  sys[sys::kAutoButton] = 0;
  sys[sys::kAutoSpeed] = 0;
  // The quick buttons and the tool strip's caption colour follow once they are drawn.
}

void breakOnSelect(Engine& e) {
  if (e.settings.breakOnSelect || e.run.skipState == 2) clearSkipAndAuto(e);
}

void cmdCalc(Engine& e, CommandCall& c) {
  Assign(e, c.argument);
}

void cmdGetMax(Engine& e, CommandCall& c) {
  std::string_view text = c.argument;
  const int target = valueIndex(text);
  std::int32_t best = 0;
  while (!text.empty() && text[0] == ',') {
    text = text.substr(1);
    const int m = valueIndex(text);
    if (m >= 0) best = std::max(best, e.vars.val[static_cast<std::size_t>(m)]);
  }
  if (target < 0) {
    scriptWarning(e, "\"get_max \" needs a target V000..V999");
    return;
  }
  e.vars.val[static_cast<std::size_t>(target)] = best;
}

void cmdGameinit(Engine& e, CommandCall&) {
  e.vars.flg.clear();
  e.vars.t.clear();
  e.vars.val.fill(0);
}

void cmdMark(Engine& e, CommandCall& c) {
  MarkRead(e, parseNumber(c.argument));
}

void cmdGameclr(Engine& e, CommandCall&) {
  SettingsStore store(SettingsStore::siblingFile(e.options.settingsFile), "lumo");
  std::int32_t count = store.readInt("Clear", 0) + 1;
  if (!store.writeInt("Clear", count)) warn(Error{store.file(), "Clear", "could not be written"});
  e.vars.sys[sys::kClearCount] = count;
  e.vars.evr.set(evr::kGameCleared, true);
  UpdateGlobalData(e);
}

void cmdCgfull(Engine& e, CommandCall&) {
  for (std::size_t i = 0; i < e.extras.galleryPictures.size(); ++i) e.vars.pictureSeen.set(i, true);
}

void cmdTitle(Engine& e, CommandCall& c) {
  setField(e.page.chapterTitle, cutSjis(c.argument, kTitleMax));
  // String variable 9 and the chapter title are one field (saves keep them so): "$9"
  // reads the title.
  e.vars.setString(9, fieldString(e.page.chapterTitle));
}

void cmdSetname(Engine& e, CommandCall&) {
  AskPlayerName(e);
}

// The script's offers to load and to save open the save/load list; the story goes on
// after it closes (from the loaded slot's line when one was loaded).
void cmdLoad(Engine& e, CommandCall&) {
  breakOnSelect(e);
  OpenSaveLoadDialog(e, kSaveListLoad);
}

void cmdSave(Engine& e, CommandCall&) {
  breakOnSelect(e);
  OpenSaveLoadDialog(e, kSaveListSave);
}

void cmdBreak(Engine& e, CommandCall&) {
  clearSkipAndAuto(e);
}

void cmdExitgame(Engine& e, CommandCall&) {
  e.host.requestClose();
}

void cmdSleep(Engine& e, CommandCall& c) {
  const std::int32_t passes = parseNumber(c.argument) / kPassMs;
  // Zero passes wait for a click; so does a negative count, which would never run down.
  e.run.sleepTicks = passes > 0 ? passes : -1;
}

void cmdWaitVoiceEnd(Engine& e, CommandCall&) {
  if (waveOutputExists(e.soundSystem())) e.run.voiceWait = true;
}

void cmdChgprm(Engine&, CommandCall&) {}

}  // namespace torvan
