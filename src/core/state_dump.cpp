/*
 * Builds one JSON object of the engine's observable state: run flags, scenario position and call
 * stack, variable banks, the text page, log, page history, backlog, pending choices, sound and
 * message records, display, dialogs, extras and which save slots exist. Shift-JIS text is
 * converted to UTF-8 throughout, fixed-size fields are cut at their first NUL, and bit banks are
 * listed as the indices that are set. Taking a dump also empties the engine's started-sound and
 * message records, so each dump reports only those since the previous one.
 */
#include "core/state_dump.h"

#include "base/file_io.h"
#include "base/sjis.h"
#include "core/dialog_dump.h"
#include "core/engine.h"
#include "core/extras_dump.h"
#include "core/json_text.h"
#include "save/slots.h"

namespace torvan {

namespace {

std::string text(std::string_view sjis) {
  return sjisToUtf8(sjis);
}

// Stops at the first NUL or at size, whichever comes first, so a field filled to its end without a
// terminator is still bounded.
std::string fieldText(const char* data, std::size_t size) {
  return text(std::string_view(data, strnlen(data, size)));
}

template <class Bank>
Json setBits(const Bank& bank, std::size_t limit) {
  Json out = Json::array();
  for (std::size_t i = 0; i < limit; ++i)
    if (bank.get(i)) out.push_back(std::int64_t(i));
  return out;
}

template <class Array>
Json numbers(const Array& a) {
  Json out = Json::array();
  for (auto v : a) out.push_back(std::int64_t(v));
  return out;
}

Json pageObject(const Engine& e) {
  Json rows = Json::array(), colours = Json::array();
  for (int r = 0; r < TextPage::kRows; ++r) {
    std::string row;
    // Zero bytes become spaces so each row keeps its width; the row is converted to UTF-8 only
    // once it is whole, since a Shift-JIS character can span two bytes.
    for (std::uint8_t c : e.page.grid[r]) row += c ? char(c) : ' ';
    rows.push_back(text(row));
    colours.push_back(numbers(e.page.colours[r]));
  }
  Json page = Json::object();
  page["rows"] = rows;
  page["colours"] = colours;
  page["column"] = e.page.column;
  page["row"] = e.page.row;
  page["windowShown"] = e.page.windowShown;
  page["windowState"] = e.page.windowState;
  page["speaker"] = fieldText(e.page.speaker.data(), e.page.speaker.size());
  // True when no character has been put on the page.
  page["empty"] = e.page.charsOnPage == 0;
  return page;
}

Json scenarioObject(const Engine& e) {
  const ScriptState& s = e.script;
  Json stack = Json::array();
  // Bounded by kMaxDepth as well as depth, so a depth beyond the array reads no further.
  for (int i = 0; i < s.depth && i < ScriptState::kMaxDepth; ++i) {
    Json f = Json::object();
    f["name"] = fieldText(s.stack[i].name.data(), s.stack[i].name.size());
    f["offset"] = s.stack[i].offset;
    stack.push_back(f);
  }
  Json o = Json::object();
  o["loaded"] = s.loaded;
  o["current"] = text(s.currentName());
  o["pc"] = s.pc;
  o["lineStart"] = s.lineStart;
  o["size"] = s.size;
  o["depth"] = s.depth;
  o["stack"] = stack;
  o["loadedName"] = text(fieldString(s.loadedName));
  o["column"] = s.column;
  o["line"] = text(std::string_view(s.line.data(), strnlen(s.line.data(), s.line.size())));
  // Only the part of the insertion not yet consumed, from insertionPos to insertionLength, and
  // only while one is pending.
  o["insertion"] = s.insertionPending()
                       ? text(std::string_view(s.insertion.data() + s.insertionPos,
                                               std::size_t(s.insertionLength - s.insertionPos)))
                       : std::string();
  o["sprites"] = text(fieldString(s.sprites));
  o["lastWasGrb"] = s.lastWasGrb;
  Json record = Json::array();
  // Listed up to the count held in sys[152], never past kRecordBytes.
  for (int i = 0; i < e.vars.sys[152] && i < int(ScriptState::kRecordBytes); ++i)
    record.push_back(s.record[std::size_t(i)]);
  o["choiceRecord"] = record;
  o["recordStart"] = text(fieldString(s.recordStart));
  return o;
}

// The choices on offer while a choice is pending: text, where it continues, its click
// area (x1, y1, x2, y2; the window's rows for the choice window) and whether it can be
// taken.
Json choicesArray(const Engine& e) {
  Json out = Json::array();
  // No choice pending gives an empty array.
  if (e.run.choiceState == 0) return out;
  const ChoiceList& l = e.script.choices;
  for (int i = 0; i < l.count && i < ChoiceList::kMax; ++i) {
    Json c = Json::object();
    c["text"] = text(fieldString(l.texts[std::size_t(i)]));
    c["target"] = l.targets[std::size_t(i)];
    Json area = Json::array();
    if (e.run.choiceState == 1) {
      // Choice state 1 computes each area as a 45-pixel band of the window: with top 100, choice 2
      // spans y 190 to 235. Other states take the stored rects.
      area = Json::array({l.left, l.top + 45 * i, l.left + l.width, l.top + 45 * (i + 1)});
    } else {
      for (std::int32_t v : l.rects[std::size_t(i)]) area.push_back(v);
    }
    c["area"] = area;
    c["enabled"] = l.used[std::size_t(i)] != 0;
    // State 4 also reports each choice's label box.
    if (e.run.choiceState == 4) c["labelBox"] = numbers(l.labelBoxes[std::size_t(i)]);
    out.push_back(c);
  }
  return out;
}

// The text log: its complete lines oldest first, the line being written, the count and
// the write position.
Json logObject(const TextLog& log) {
  Json lines = Json::array();
  for (int i = 0; i < log.count; ++i) lines.push_back(text(log.line(i)));
  Json o = Json::object();
  o["lines"] = lines;
  o["pending"] = text(log.pendingText());
  o["count"] = log.count;
  o["writePos"] = log.writePos;
  return o;
}

// The page history: the counter, the voices of the page being read and per slot its
// picture string, text mode, S023 and voices.
Json historyObject(const PageHistory& h) {
  Json ring = Json::array();
  for (int k = 0; k < PageHistory::kSlots; ++k) {
    const std::size_t i = std::size_t(k);
    Json slot = Json::object();
    slot["picture"] = fieldText(h.pictures[i].data(), h.pictures[i].size());
    slot["textMode"] = h.textModes[i];
    slot["sys23"] = h.sys23[i];
    slot["voices"] = fieldText(h.voiceLists[i].data(), h.voiceLists[i].size());
    ring.push_back(slot);
  }
  Json o = Json::object();
  o["counter"] = h.counter;
  o["voices"] = fieldText(h.voices.data(), h.voices.size());
  o["slots"] = ring;
  return o;
}

Json backlogObject(const Engine& e) {
  const BacklogViewer& v = e.backlog;
  Json voices = Json::array();
  for (const std::string& name : v.rowVoices) voices.push_back(text(name));
  Json o = Json::object();
  o["open"] = e.run.backlogOpen;
  o["offset"] = v.offset;
  // Computed by backlogFirstLine from the viewer and the log, not read from a stored field.
  o["first"] = backlogFirstLine(e.backlog, e.log);
  o["hoveredRow"] = v.hoveredRow;
  o["highlight"] = v.highlight;
  o["drag"] = v.drag;
  o["rowVoices"] = voices;
  return o;
}

}  // namespace

std::string takeStateDump(Engine& e) {
  // Goes through takeStateObject, so it too clears the started-sound and message records.
  return jsonText(takeStateObject(e));
}

Json takeStateObject(Engine& e) {
  const RunState& r = e.run;
  Json o = Json::object();
  o["gameMode"] = r.gameMode;
  o["waitMode"] = r.waitMode;
  o["waitTicks"] = r.waitTicks;
  o["sleepTicks"] = r.sleepTicks;
  o["voiceWait"] = r.voiceWait;
  o["choiceState"] = r.choiceState;
  o["skipState"] = r.skipState;
  o["busy"] = r.busy;
  o["interpreterEnabled"] = r.interpreterEnabled;
  o["quit"] = r.quit;
  o["autoCountdown"] = r.autoCountdown;
  o["charsOnPage"] = e.page.charsOnPage;
  o["textSkip"] = r.textSkip;
  o["nextLine"] = e.script.nextLine;
  o["frame"] = std::int64_t(r.frame);
  o["tick"] = std::int64_t(r.tick);
  // Host time in milliseconds; under QuietHost, this is the virtual clock that only sleeps
  // advance.
  o["clockMs"] = std::int64_t(e.host.tickCount());
  o["scenario"] = scenarioObject(e);
  o["sys"] = numbers(e.vars.sys);
  o["val"] = numbers(e.vars.val);
  // Each bank is scanned only up to the limit given here.
  o["flg"] = setBits(e.vars.flg, 1024);
  o["evr"] = setBits(e.vars.evr, 1024);
  o["t"] = setBits(e.vars.t, 10000);
  o["g"] = numbers(e.vars.g);
  Json strings = Json::array();
  // All kStringCount strings, empty ones included, each converted to UTF-8.
  for (int i = 0; i < Variables::kStringCount; ++i) strings.push_back(text(e.vars.string(i)));
  o["strings"] = strings;
  o["page"] = pageObject(e);
  o["log"] = logObject(e.log);
  o["pageHistory"] = historyObject(e.history);
  o["backlog"] = backlogObject(e);
  o["rewindDepth"] = e.rewind.depth;
  Json panic = Json::object();
  panic["up"] = e.panic.up;
  panic["music"] = e.panic.music;
  o["panic"] = panic;
  o["choices"] = choicesArray(e);
  Json choice = Json::object();
  choice["hovered"] = e.script.choices.hovered;
  choice["endOffset"] = e.script.choices.endOffset;
  choice["window"] =
      Json::array({e.script.choices.left, e.script.choices.top, e.script.choices.width});
  o["choice"] = choice;
  o["charDelay"] = r.charDelay;
  o["chapterTitle"] = fieldText(e.page.chapterTitle.data(), e.page.chapterTitle.size());
  Json music = Json::object();
  music["requested"] = e.sound.musicRequested;
  music["playing"] = e.sound.musicPlaying;
  o["music"] = music;
  o["lastVoice"] = text(e.sound.lastVoice);
  o["loopSe"] = text(e.sound.loopSe);
  Json sounds = Json::array();
  for (const SoundStart& s : e.sound.started) {
    Json so = Json::object();
    so["slot"] = s.slot;
    so["name"] = text(s.name);
    sounds.push_back(so);
  }
  o["sounds"] = sounds;
  Json messages = Json::array();
  for (const MessageRecord& m : e.messages) {
    Json mo = Json::object();
    // Caption and text are copied as they are, without Shift-JIS conversion.
    mo["caption"] = std::string(m.caption);
    mo["text"] = std::string(m.text);
    messages.push_back(mo);
  }
  o["messages"] = messages;
  Json display = Json::object();
  display["mode"] = e.display.mode;
  display["fullScreen"] = e.display.fullScreen;
  display["offset"] = Json::array({e.surfaces.pictureOffset.x, e.surfaces.pictureOffset.y});
  o["display"] = display;
  o["dialog"] = dialogJson(e.dialogs.open);
  o["extras"] = extrasObject(e);
  o["lastSaveSlot"] = e.settings.lastSaveSlot;
  Json global = Json::object();
  global["picturesSeen"] = setBits(e.vars.pictureSeen, 2000);
  global["scenesUnlocked"] = setBits(e.vars.sceneUnlocked, 2000);
  global["readMarks"] = setBits(e.vars.readMarks, 80001);
  o["global"] = global;
  Json saveSlots = Json::array();
  // Lists slots 1 to kQuickSaveSlot whose save file exists on disk.
  for (int slot = 1; slot <= kQuickSaveSlot; ++slot)
    if (fileExists(slotPath(e, slot))) saveSlots.push_back(slot);
  o["saveSlots"] = saveSlots;
  // Cleared only after being copied into the object, so the next dump lists only what is added
  // after this one.
  e.sound.started.clear();
  e.messages.clear();
  return o;
}

}  // namespace torvan
