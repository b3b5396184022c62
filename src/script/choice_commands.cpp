// Choices: "select" lists the "{" lines that follow it, "clickmap " turns areas of the
// picture into choices, and a click on the hovered choice continues the story after
// its "{" line. "rec" records the choices taken so the selection tree can replay them.
//
// The data scenario "map" holds the click maps, one per label:
//   :NAME
//   N
//   label,x1,y1,x2,y2                      (N lines; labels "*..." highlight the area,
//   #label,x1,y1,x2,y2,sx1,sy1,sx2,sy2[,dx,dy]    "#..." also a second rectangle)
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/sjis.h"
#include "core/engine.h"
#include "modes/extra_screens.h"
#include "modes/selection_tree.h"
#include "script/choice_drawing.h"
#include "script/choices.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"
#include "text/page_text.h"

namespace torvan {

namespace {

constexpr int kChoiceTextMax = 63;
// Window rows are 45 pixels tall; hoveredAt and choicePoint both map rows with it, so row r spans
// top + 45r up to top + 45r + 44.
constexpr int kRowPitch = 45;
constexpr int kLabelMax = 64;

// Lines in the buffers end in a zero byte; the view runs to it, or to size when there is none, and
// is empty at or past size.
std::string_view lineAt(const Bytes& buffer, std::int32_t size, std::int32_t p) {
  const auto* base = reinterpret_cast<const char*>(buffer.data());
  if (p >= size) return {};
  const void* zero = std::memchr(base + p, 0, static_cast<std::size_t>(size - p));
  std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - (base + p))
                       : static_cast<std::size_t>(size - p);
  return std::string_view(base + p, n);
}

// The start of the following line, never beyond size: a 3-byte line at 10 gives 14.
std::int32_t afterLine(const Bytes& buffer, std::int32_t size, std::int32_t p) {
  std::string_view l = lineAt(buffer, size, p);
  return std::min(p + static_cast<std::int32_t>(l.size()) + 1, size);
}

// A choice line's text after "{": a "(" condition is tested and removed. Returns false
// when the condition does not hold.
bool choiceText(Engine& e, std::string_view raw, std::string& text) {
  // Only the first "(" counts; the condition runs through the first ")" after it, or to the end
  // when none follows, and goes with its brackets to TestCondition. "Go(cond) home" shows "Go
  // home".
  std::size_t open = raw.find('(');
  if (open == std::string_view::npos) {
    text = std::string(raw);
  } else {
    std::size_t close = raw.find(')', open);
    std::string_view condition = raw.substr(
        open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
    if (!TestCondition(e, condition)) return false;
    text = std::string(raw.substr(0, open));
    if (close != std::string_view::npos) text += raw.substr(close + 1);
  }
  // A text beginning with "$" and a digit is replaced whole by that string variable: "$3" and
  // "$3abc" both show string 3.
  if (text.size() >= 2 && text[0] == '$' && text[1] >= '0' && text[1] <= '9')
    text = e.vars.string(text[1] - '0');
  return true;
}

std::int32_t clampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

void centreLabel(ChoiceList& list, int i) {
  const auto& r = list.rects[static_cast<std::size_t>(i)];
  // The label font is 16 pixels: 8 per byte. Areas come from a data file and may span
  // the whole 32-bit range, so the centring is done in 64 bits.
  const std::int64_t w =
      8 * static_cast<std::int64_t>(
              strnlen(list.texts[static_cast<std::size_t>(i)].data(), ChoiceList::kTextBytes)) +
      32;
  // Example: rect {0, 0, 200, 100} and a 6-byte text give w = 80 and the box {60, 38, 140, 62}.
  const std::int64_t x = r[0] + (std::int64_t(r[2]) - r[0] - w) / 2;
  const std::int64_t y = r[1] + (std::int64_t(r[3]) - r[1] - 24) / 2;
  list.labelBoxes[static_cast<std::size_t>(i)] = {clampToInt32(x), clampToInt32(y),
                                                  clampToInt32(x + w), clampToInt32(y + 24)};
}

int hoveredAt(const Engine& e, Point p) {
  const ChoiceList& list = e.script.choices;
  // Returns a 1-based choice, 0 for none. In the window, rows count down from top: with top 100, y
  // 190 is row 2, choice 3 if at least three are listed and x is inside.
  switch (e.run.choiceState) {
    case kChoiceWindow: {
      if (p.x < list.left || p.x >= list.left + list.width || p.y < list.top) return 0;
      int row = (p.y - list.top) / kRowPitch;
      return row < list.count ? row + 1 : 0;
    }
    case kChoiceFullScreen:
      for (int i = 0; i < list.count; ++i) {
        const auto& r = list.rects[static_cast<std::size_t>(i)];
        if (p.x >= r[0] && p.x < r[2] && p.y >= r[1] && p.y < r[3]) return i + 1;
      }
      return 0;
    case kClickMap:
      for (int i = 0; i < list.count; ++i) {
        const auto& r = list.rects[static_cast<std::size_t>(i)];
        // Click-map areas exclude all four edges, unlike full-screen ones, and areas whose
        // condition failed never hover.
        if (list.used[static_cast<std::size_t>(i)] && p.x > r[0] && p.x < r[2] && p.y > r[1] &&
            p.y < r[3])
          return i + 1;
      }
      return 0;
    default:
      return 0;
  }
}

// While replaying, the recorded choice is taken as soon as the list is up.
void replayRecordedChoice(Engine& e) {
  auto& sys = e.vars.sys;
  // The recording word is 2 while replaying and 1 while recording; any other value does nothing
  // here.
  if (sys[sys::kChoiceRecording] != 2) return;
  const std::int32_t pos = sys[sys::kReplayPosition];
  int index = 0;
  // A position outside the recorded count or the record leaves index 0, which ends the replay
  // below.
  if (pos >= 0 && pos < sys[sys::kRecordedChoices] &&
      pos < static_cast<std::int32_t>(ScriptState::kRecordBytes))
    index = e.script.record[static_cast<std::size_t>(pos)];
  if (index < 1 || index > e.script.choices.count) {
    // The record does not fit this list: the player chooses from here on.
    sys[sys::kChoiceRecording] = 1;
    // Recording resumes at the failed position, so recorded choices from there on are overwritten.
    sys[sys::kRecordedChoices] = std::max(0, pos);
    return;
  }
  // takeChoice's recordChoice stores nothing while the word is 2, so a replay does not rewrite the
  // record.
  takeChoice(e, index);
  sys[sys::kReplayPosition] = pos + 1;
  // After the last recorded choice, recording takes over: with 3 recorded, taking the one at 2
  // moves the position to 3, and new choices are stored from 3.
  if (sys[sys::kReplayPosition] >= sys[sys::kRecordedChoices]) {
    sys[sys::kChoiceRecording] = 1;
    sys[sys::kRecordedChoices] = sys[sys::kReplayPosition];
  }
}

}  // namespace

// The record has a fixed size; choices beyond it are not recorded (a replay then ends
// where the record ends).
void recordChoice(Engine& e, int index) {
  auto& sys = e.vars.sys;
  if (sys[sys::kChoiceRecording] != 1) return;
  if (sys[sys::kRecordedChoices] < 0 ||
      sys[sys::kRecordedChoices] >= static_cast<std::int32_t>(ScriptState::kRecordBytes))
    return;
  e.script.record[static_cast<std::size_t>(sys[sys::kRecordedChoices])] =
      static_cast<std::uint8_t>(index);
  ++sys[sys::kRecordedChoices];
}

// The click map named name in the "map" data scenario, read into the choice list.
void readClickMap(Engine& e, std::string_view name) {
  ScriptState& s = e.script;
  ChoiceList& list = s.choices;
  const Bytes& aux = s.auxiliary;
  const std::int32_t size = s.auxSize;
  std::int32_t p = 0;
  // The text after any ":" in the buffer is matched against the name with startsWithNoCase, so the
  // first match found wins.
  for (; p < size; ++p)
    if (aux[static_cast<std::size_t>(p)] == ':' && startsWithNoCase(lineAt(aux, size, p + 1), name))
      break;
  if (p >= size) {
    scriptWarning(e, "no click map '" + std::string(name) + "' in \"map\"");
    return;
  }
  p = afterLine(aux, size, p);
  // The line after the name holds the area count; above kMax it is cut with a warning, below 0 it
  // becomes 0.
  int n = parseNumber(lineAt(aux, size, p));
  if (n > ChoiceList::kMax) {
    scriptWarning(e, "click map '" + std::string(name) + "' has " + std::to_string(n) +
                         " areas; the first " + std::to_string(ChoiceList::kMax) + " are used");
    n = ChoiceList::kMax;
  }
  n = std::max(n, 0);
  p = afterLine(aux, size, p);
  for (int i = 0; i < n && p < size; ++i, p = afterLine(aux, size, p)) {
    std::string_view l = lineAt(aux, size, p);
    // A line without a comma is all label and leaves every number 0.
    std::size_t comma = std::min(l.find(','), l.size());
    std::string_view label = cutSjis(l.substr(0, comma), kLabelMax);
    auto& text = list.texts[static_cast<std::size_t>(i)];
    setField(text, cutSjis(label, kChoiceTextMax));
    std::int32_t v[10] = {};
    int count = 0;
    std::size_t at = comma;
    // Up to 10 numbers, one after each comma, with missing ones staying 0. "#a,1,2,3,4,5,6,7,8"
    // gives count 8, so partsAt takes the second rectangle's corner, 5,6.
    while (at < l.size() && count < 10) {
      v[count++] = parseNumber(l.substr(at + 1));
      at = std::min(l.find(',', at + 1), l.size());
    }
    auto& r = list.rects[static_cast<std::size_t>(i)];
    // Corners may come in either order: 100,50,20,80 becomes {20, 50, 100, 80}.
    r = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    if (!label.empty() && label[0] == '#') {
      list.partsRects[static_cast<std::size_t>(i)] = {v[4], v[5], v[6], v[7]};
      list.partsAt[static_cast<std::size_t>(i)] = count >= 10
                                                      ? std::array<std::int32_t, 2>{v[8], v[9]}
                                                      : std::array<std::int32_t, 2>{v[4], v[5]};
    }
    centreLabel(list, i);
  }
  list.count = n;
}

void cmdSelect(Engine& e, CommandCall&) {
  breakOnSelect(e);
  ScriptState& s = e.script;
  s.nextLine = true;
  ChoiceList& list = s.choices;
  list.clear();
  PlaySoundCue(e.soundSystem(), "SSE02");
  e.run.busy = 1;
  const bool fullScreen = e.vars.sys[sys::kFullScreenText] != 0;
  e.run.choiceState = fullScreen ? kChoiceFullScreen : kChoiceWindow;

  std::int32_t p = s.pc;
  // Each pass takes the next "{" line; the list ends once that line is not before the next "}",
  // whose offset is kept as endOffset.
  for (int row = 0;;) {
    std::int32_t open = NextLineStartingWith(s, p, '{');
    std::int32_t close = NextLineStartingWith(s, p, '}');
    if (open >= close) {
      list.endOffset = close;
      break;
    }
    p = afterLine(s.scenario, s.size, open);
    if (list.count == ChoiceList::kMax) {
      scriptWarning(e, "more than " + std::to_string(ChoiceList::kMax) +
                           " choices; the rest are not offered");
      list.endOffset = close;
      break;
    }
    std::string text;
    std::string_view raw = cutSjis(lineAt(s.scenario, s.size, open).substr(1), kChoiceTextMax);
    // A choice whose condition fails is skipped without using a row, so no gap is left.
    if (!choiceText(e, raw, text)) continue;
    const auto i = static_cast<std::size_t>(list.count++);
    setField(list.texts[i], cutSjis(text, kChoiceTextMax));
    // The target is the line after the "{" line, where takeChoice resumes.
    list.targets[i] = p;
    list.used[i] = 1;
    const auto len =
        static_cast<std::int32_t>(strnlen(list.texts[i].data(), ChoiceList::kTextBytes));
    // Full-screen layout, 18 pixels per byte and 36 per row: row 1 with a 10-byte text is {32, 68,
    // 212, 92}.
    list.rects[i] = {32, 32 + 36 * row, 32 + 18 * len, 56 + 36 * row};
    ++row;
  }

  // The screen before the choice is kept so window mode can put it back once a choice is taken.
  e.surfaces.previous = e.surfaces.screen;
  if (!fullScreen) {
    list.width = choiceWindowWidth(e);
    list.left = (800 - list.width) / 2;
    // The window is centred on an 800-pixel width and rises 22 pixels per choice: three choices
    // put its top at 124.
    list.top = 190 - 22 * list.count;
  }
  // Hover comes from the current cursor, so a choice already under the pointer is highlighted.
  list.hovered = hoveredAt(e, e.host.cursorPos());
  drawChoices(e);
  e.run.busy = 0;
  // Run after drawing, so a replayed choice is taken from the list as shown.
  replayRecordedChoice(e);
}

void cmdClickmap(Engine& e, CommandCall& c) {
  breakOnSelect(e);
  ScriptState& s = e.script;
  s.nextLine = true;
  ChoiceList& list = s.choices;
  list.clear();
  if (LoadScenario(e, "map", ScenarioTarget::Auxiliary)) readClickMap(e, c.argument);
  e.run.choiceState = kClickMap;
  list.hovered = 0;

  // The n-th "{" line up to the "}" belongs to area n.
  std::int32_t p = s.pc;
  const std::int32_t close = NextLineStartingWith(s, p, '}');
  list.endOffset = close;
  for (int i = 0;; ++i) {
    std::int32_t open = NextLineStartingWith(s, p, '{');
    if (open >= close) break;
    p = afterLine(s.scenario, s.size, open);
    // "{" lines beyond the map's areas are passed over, p still advancing towards the "}".
    if (i >= list.count) continue;
    std::string text;
    std::string_view raw = cutSjis(lineAt(s.scenario, s.size, open).substr(1), kChoiceTextMax);
    const auto k = static_cast<std::size_t>(i);
    list.targets[k] = p;
    // The target is set even when the condition fails; such an area then never hovers, so it
    // cannot be clicked.
    list.used[k] = choiceText(e, raw, text) ? 1 : 0;
    // An empty text keeps the label read from the map.
    if (list.used[k] && !text.empty()) {
      setField(list.texts[k], cutSjis(text, kChoiceTextMax));
      centreLabel(list, i);
    }
  }
  list.hovered = hoveredAt(e, e.host.cursorPos());
  drawChoices(e);
}

void cmdSeltree(Engine& e, CommandCall& c) {
  breakOnSelect(e);
  e.script.nextLine = true;
  openSelectionTree(e, parseNumber(c.argument));
}

void cmdRec(Engine& e, CommandCall&) {
  // Recording starts from cleared flag and value banks and keeps the scenario it began in.
  e.vars.flg.clear();
  e.vars.val.fill(0);
  e.script.recordStart = e.script.loadedName;
  auto& sys = e.vars.sys;
  // A running replay is kept and restarts from its first choice; otherwise recording begins
  // afresh.
  if (sys[sys::kChoiceRecording] != 2) {
    sys[sys::kChoiceRecording] = 1;
    sys[sys::kRecordedChoices] = 0;
  }
  sys[sys::kReplayPosition] = 0;
}

void updateChoiceHover(Engine& e, Point p) {
  if (e.run.choiceState == kNoChoice) return;
  if (e.run.choiceState == kSelectionTree) return selectionTreeHover(e, p);
  const int previous = e.script.choices.hovered;
  e.script.choices.hovered = hoveredAt(e, p);
  redrawChoiceHover(e, previous);
}

bool choiceClick(Engine& e, Point p, bool left) {
  const std::int32_t state = e.run.choiceState;
  if (state == kSelectionTree) {
    // Either button chooses on the tree, as on a click map.
    selectionTreeClick(e, p);
    return e.run.choiceState != kSelectionTree;
  }
  // Right clicks choose only on click maps and the tree; the return tells whether a choice was
  // taken.
  if (state == kNoChoice || (!left && state != kClickMap)) return false;
  // Hover is recomputed at the click point, so a click with no earlier movement still hits.
  updateChoiceHover(e, p);
  const int hovered = e.script.choices.hovered;
  if (hovered < 1) return false;
  takeChoice(e, hovered);
  return true;
}

void takeChoice(Engine& e, int index) {
  ScriptState& s = e.script;
  ChoiceList& list = s.choices;
  if (index < 1 || index > list.count) return;
  PlaySoundCue(e.soundSystem(), "SSE01");
  recordChoice(e, index);
  auto& sys = e.vars.sys;
  switch (e.run.choiceState) {
    case kChoiceWindow:
      // The list is closed before the blink: the busy blink is no wait for the player.
      e.run.choiceState = kNoChoice;
      // A replayed choice blinks with 14, a player's choice with 4.
      blinkChoice(e, index, sys[sys::kChoiceRecording] == 2 ? 14 : 4);
      sys[sys::kSecondParts] = 0;
      e.surfaces.screen = e.surfaces.previous;
      e.paint();
      if (e.page.windowShown) NewPage(e.text());
      break;
    case kChoiceFullScreen:
      sys[sys::kSecondParts] = 0;
      NewPage(e.text());
      break;
    case kClickMap:
      showTakenArea(e, index);
      sys[sys::kSecondParts] = 0;
      break;
    default:
      break;
  }
  s.pc = list.targets[static_cast<std::size_t>(index - 1)];
  sys[sys::kBackTo] = 0;
  s.nextLine = true;
  e.run.choiceState = kNoChoice;
  // -1 marks no list, unlike the 0 that hoveredAt returns for no choice under the point.
  list.hovered = -1;
  releaseClosedScreens(e);
}

std::optional<Point> choicePoint(const Engine& e, int index) {
  const ChoiceList& list = e.script.choices;
  if (index < 1 || index > list.count) return std::nullopt;
  const auto i = static_cast<std::size_t>(index - 1);
  switch (e.run.choiceState) {
    case kChoiceWindow:
      // Row centre: left 100, width 600, top 124 and choice 2 give (400, 191).
      return Point{list.left + list.width / 2, list.top + kRowPitch * (index - 1) + kRowPitch / 2};
    case kChoiceFullScreen:
    case kClickMap: {
      const auto& r = list.rects[i];
      // Widened to 64 bits so the midpoint of an area spanning the 32-bit range cannot overflow.
      const std::int64_t x1 = r[0], y1 = r[1], x2 = r[2], y2 = r[3];
      // Unused areas and those less than 2 pixels across have no point to click.
      if (!list.used[i] || x2 - x1 < 2 || y2 - y1 < 2) return std::nullopt;
      return Point{int((x1 + x2) / 2), int((y1 + y2) / 2)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace torvan
