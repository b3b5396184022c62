/*
 * Runs the recollection screen: it draws the category tabs, the scene list of the chosen category,
 * the current slot's playlist box and a preview, and turns pointer input into selections, drags
 * into the playlist and button actions. Each handler hit-tests fixed screen regions, updates
 * RecollectionState, then calls redraw: drawScreen rebuilds e.surfaces.screen and present puts it
 * on the window with hover or drag on top. A right press on a scene starts a preview that
 * recollectionTick steps, built in the preview's own surfaces swapped in for the engine's. Playing
 * copies a playlist into st.playing and starts each scene's "k_" scenario; SceneEnded moves on to
 * the next scene or back to the screen. The handlers do nothing until EnterRecollection has set
 * st.open.
 */
#include "modes/recollection.h"

#include <algorithm>
#include <cstdio>

#include "archive/archive_index.h"
#include "archive/load_picture.h"
#include "base/data_lines.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "modes/screens.h"
#include "modes/slot_name_dialog.h"
#include "save/global_update.h"
#include "script/interpreter.h"
#include "script/scene_changes.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

// The list area runs inclusively from 31 to 430 across and 146 to 481 down; each display position
// is 200 pixels wide and 12 high, and both positionAt and hitTest use this grid.
constexpr int kListX = 31, kListY = 146, kListRight = 430, kListBottom = 481;
constexpr int kListRows = (kListBottom - kListY + 1) / 12;  // 28 rows of two scenes
// drawSceneList reads at most 149 lines after a category label, even if the next label is further
// on.
constexpr int kWalkLines = 149;
// The playlist box is copied back from the face picture before its rows are drawn, so text from
// earlier rows is cleared.
constexpr int kBoxX = 476, kBoxY = 41, kBoxW = 313, kBoxH = 414;
constexpr int kPreviewSteps = 19;  // ticks between two preview pictures
constexpr int kDragSlack = 4;      // pixels the pointer moves before a press is a drag
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0},
    kBlue{0, 0, 255}, kEntryLit{255, 0, 0x30};

// Half-open rectangle: x is inside and x + w is not, so button 1 covers x 626..797.
struct Box {
  int x, y, w, h;
  bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// Buttons 1..7: leave, play the slot, empty it, remove the entry, add the scene, play the
// scene alone, rename the slot.
constexpr Box kButtons[8] = {{},
                             {626, 0, 172, 34},
                             {707, 531, 80, 69},
                             {550, 531, 80, 69},
                             {628, 531, 64, 69},
                             {240, 504, 120, 55},
                             {107, 504, 120, 55},
                             {473, 531, 80, 69}};
// Second-row choices of each sub-tab of tab 0.
constexpr int kSecondRows[5] = {6, 6, 6, 5, 0};

// Ten slots in two rows of five, each 66 x 32; slot 7 sits at (470 + 66*2, 467 + 32) = (602, 499).
Box slotBox(int k) {
  return {470 + 66 * (k % 5), 467 + 32 * (k / 5), 66, 32};
}

RecollectionState& stateOf(Engine& e) {
  return e.extras.recollection;
}

const RecollectionList& listOf(const Engine& e) {
  return e.extras.recollectionList;
}

// Holes in positions are -1, so they never count as unlocked.
bool unlocked(const Engine& e, int line) {
  return line >= 0 && e.vars.sceneUnlocked.get(static_cast<std::size_t>(line));
}

// Edits go straight into the engine's playlists; leave and a rename write them out with
// UpdateGlobalData.
std::array<std::int32_t, 50>& slotList(Engine& e) {
  return e.playlists.entries[static_cast<std::size_t>(stateOf(e).slot)];
}

// A line number outside the list gives empty text, so nothing is drawn.
std::string lineText(const Engine& e, std::int32_t line) {
  const RecollectionList& l = listOf(e);
  if (line < 0 || line >= l.size()) return {};
  return l.display[static_cast<std::size_t>(line)];
}

// Black one pixel down and right first, then the colour on top of it.
void shadowText(Engine& e, Surface& s, int x, int y, std::string_view text, int height,
                Rgb colour) {
  drawPlainText(e.glyphs, s, x + 1, y + 1, text, height, kBlack);
  drawPlainText(e.glyphs, s, x, y, text, height, colour);
}

// Gives the label that starts the category. In tab 0 both the sub-tab and its second-row choice
// count: subTab[0] = 1 with secondRow[1] = 2 gives ":VAL2_3". Tabs 3 and 4 each have one fixed
// label.
std::string categoryLabel(const RecollectionState& st) {
  char text[32];
  switch (st.tab) {
    case 0:
      std::snprintf(text, sizeof text, ":VAL%d_%d", st.subTab[0] + 1,
                    st.secondRow[std::size_t(st.subTab[0])] + 1);
      return text;
    case 1:
      std::snprintf(text, sizeof text, ":FRE%d", st.subTab[1] + 1);
      return text;
    case 2:
      std::snprintf(text, sizeof text, ":SQU%d", st.subTab[2] + 1);
      return text;
    case 3:
      return ":FEN_1";
    default:
      return ":ETC_1";
  }
}

// Even positions go in the left column and odd ones in the right: position 5 is at (231, 170).
Point positionAt(int p) {
  return {kListX + 200 * (p % 2), kListY + 12 * (p / 2)};
}

// The target is cleared first, so a failed load leaves an empty surface and the screen draws
// without that picture.
void LoadPicture(Engine& e, const char* name, Surface& into) {
  into = Surface{};
  if (!torvan::LoadPicture(e.archives, name, into))
    e.archives.warned.warn(
        std::string("recollection:") + name,
        std::string("recollection: no picture \"") + name + "\"; drawn without it");
}

// The scene list of the current category. Locked headings and scenes keep their places
// so that the list has holes rather than closing up: a heading always starts a row of
// its own and takes the whole row.
void drawSceneList(Engine& e, Surface& s) {
  RecollectionState& st = stateOf(e);
  const RecollectionList& list = listOf(e);
  st.positions.clear();
  const int label = list.findLabel(categoryLabel(st));
  if (label < 0) return;
  int pos = 0;
  for (int i = label + 1, walked = 0; i < list.size() && walked < kWalkLines && !list.isLabel(i);
       ++i, ++walked) {
    // Lines past the 28th row are neither drawn nor recorded, so they cannot be hit.
    if (pos / 2 >= kListRows) break;
    const std::string& text = list.display[static_cast<std::size_t>(i)];
    if (list.isHeading(i)) {
      // Rounds up to an even position so that a heading starts the left column: position 3 becomes
      // 4, and the += 2 below takes up the whole row.
      pos = (pos + 1) & ~1;
      if (unlocked(e, i)) {
        const Point at = positionAt(pos);
        // The first character of a heading's text is dropped before drawing.
        const std::string_view title = std::string_view(text).substr(1);
        // Bold: the text again one pixel to the right.
        shadowText(e, s, at.x + 1, at.y, title, 11, kWhite);
        drawPlainText(e.glyphs, s, at.x, at.y, title, 11, kWhite);
      }
      pos += 2;
      continue;
    }
    // Grows with -1 fill, so the positions a heading skips over stay -1 as well.
    if (st.positions.size() <= static_cast<std::size_t>(pos)) st.positions.resize(pos + 1, -1);
    if (list.isScene(i) && unlocked(e, i)) {
      st.positions[static_cast<std::size_t>(pos)] = i;
      const Point at = positionAt(pos);
      // selected holds position + 1, so the selected scene is drawn in red.
      shadowText(e, s, at.x, at.y, text, 11, st.selected == pos + 1 ? kRed : kWhite);
    }
    ++pos;
  }
}

std::string slotName(Engine& e, int slot) {
  auto& name = e.playlists.names[static_cast<std::size_t>(slot)];
  // An empty name gets a default, written into the stored name so that it is saved with the
  // playlists.
  if (name[0] == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "Record Slot %d", slot + 1);
    setField(name, text);
  }
  return fieldString(name);
}

// The playlist box; the row `lit` (0-based) in blue, for the pointer over it.
void drawPlaylistBox(Engine& e, Surface& s, int lit) {
  RecollectionState& st = stateOf(e);
  copyRect(s, kBoxX, kBoxY, st.face, kBoxX, kBoxY, kBoxW, kBoxH);
  drawPlainText(e.glyphs, s, kBoxX + 32, kBoxY + 4, slotName(e, st.slot), 12, kWhite);
  const auto& list = slotList(e);
  // Stops at the first empty entry or after 26 rows.
  for (int i = 0; i < kPlaylistRowsShown && list[std::size_t(i)] != 0; ++i) {
    // The hovered row's blue takes precedence over the colour of the selected entry.
    const Rgb colour = i == lit ? kBlue : i + 1 == st.selectedEntry ? kEntryLit : kWhite;
    drawPlainText(e.glyphs, s, kBoxX + 24, kBoxY + 27 + 14 * i, lineText(e, list[std::size_t(i)]),
                  12, colour);
  }
}

// The whole screen into the back buffer: the tabs of the current choice, the scene list,
// the playlist box and the preview. Drawing the tabs also ends auto-play and skipping.
void drawScreen(Engine& e) {
  RecollectionState& st = stateOf(e);
  Surface& s = e.surfaces.screen;
  s.fill(0, 0, 0);
  // The black fill shows wherever the face picture failed to load and is empty.
  copyRect(s, 0, 0, st.face, 0, 0, s.width, s.height);
  const int t = st.tab;
  // Tabs are 60 x 60 cells 64 pixels apart; the current one comes from the lit picture.
  copyRect(s, 20 + 64 * t, 11, st.lit, 20 + 64 * t, 11, 60, 60);
  if (t <= 2) {
    const int sub = st.subTab[std::size_t(t)];
    // Strip row 27*t of "ss_kaiso_p" is the sub-tab strip of tab t, and 135 + 27*t is its lit
    // version; sub-tab 2 is lit at x 38 + 136 = 174.
    copyRect(s, 26, 71, st.strips, 0, 27 * t, 416, 27);
    copyRect(s, 38 + 68 * sub, 71, st.strips, 12 + 68 * sub, 135 + 27 * t, 68, 27);
    if (t == 0 && sub <= 3) {
      // Sub-tabs 0..2 share the second-row strip at y 81, sub-tab 3 uses the one at 108, and
      // sub-tab 4 has none.
      const int y = sub <= 2 ? 81 : 108;
      const int g = st.secondRow[std::size_t(sub)];
      copyRect(s, 44, 98, st.strips, 0, y, 416, 27);
      copyRect(s, 56 + 68 * g, 98, st.strips, 12 + 68 * g, 135 + y, 67, 27);
    }
  }
  e.vars.sys[sys::kAutoSpeed] = 0;
  e.vars.sys[sys::kSkipButton] = 0;
  e.run.skipState = 0;
  drawSceneList(e, s);
  drawPlaylistBox(e, s, -1);
  // The preview covers the top-left 160 x 120 corner.
  if (!st.preview.empty()) copyRect(s, 0, 0, st.preview, 0, 0, 160, 120);
}

// The back buffer with what the pointer is over (or carries) on top, on the window.
void present(Engine& e) {
  RecollectionState& st = stateOf(e);
  Surface frame = e.surfaces.screen;
  if (st.dragging) {
    // The label's corner is the pointer less the grab offset: with grab (50, 10), a pointer at
    // (300, 200) puts a 160 x 20 grey label at (250, 190), clipped to the frame.
    const Point at{st.dragAt.x - st.dragGrab.x, st.dragAt.y - st.dragGrab.y};
    for (int y = std::max(0, at.y); y < std::min(frame.height, at.y + 20); ++y)
      for (int x = std::max(0, at.x); x < std::min(frame.width, at.x + 160); ++x) {
        std::uint8_t* p = frame.row(y) + 3 * x;
        p[0] = p[1] = p[2] = 0xC0;
      }
    shadowText(e, frame, at.x + 4, at.y + 4, lineText(e, st.dragLine), 12, kWhite);
  } else if (st.hoverKind == 1 || st.hoverKind == 2) {
    const Box b = st.hoverKind == 1 ? kButtons[st.hoverIndex] : slotBox(st.hoverIndex);
    copyRect(frame, b.x, b.y, st.lit, b.x, b.y, b.w, b.h);
  } else if (st.hoverKind == 3) {
    const Point at = positionAt(st.hoverIndex);
    drawPlainText(e.glyphs, frame, at.x, at.y,
                  lineText(e, st.positions[std::size_t(st.hoverIndex)]), 11, kGreen);
  } else if (st.hoverKind == 4) {
    drawPlaylistBox(e, frame, st.hoverIndex);
  }
  showSurface(e.host, e.surfaces, frame);
}

void redraw(Engine& e) {
  drawScreen(e);
  present(e);
}

enum Region { kNone, kTab, kSubTab, kSecond, kScene, kSlot, kRow, kButton };

struct Hit {
  Region region = kNone;
  int index = 0;
};

// First match wins, in the order the screen lists them.
Hit hitTest(const RecollectionState& st, Point p) {
  // Columns are 64 wide with 60 of them live, so the 4-pixel gaps miss: x 150 gives (130 / 64) =
  // tab 2, and 130 % 64 = 2 is inside it.
  if (p.y >= 11 && p.y <= 70 && p.x >= 20 && (p.x - 20) % 64 < 60 && (p.x - 20) / 64 < 5)
    return {kTab, (p.x - 20) / 64};
  if (st.tab <= 2 && p.y >= 71 && p.y <= 97 && p.x >= 36 && p.x <= 35 + 68 * 5)
    return {kSubTab, (p.x - 36) / 68};
  // Sub-tab 4 has 0 choices, which asks for x <= 54 and x >= 55 at once, so nothing matches.
  if (st.tab == 0 && p.y >= 98 && p.y <= 124 && p.x >= 55 &&
      p.x <= 54 + 68 * kSecondRows[std::size_t(st.subTab[0])])
    return {kSecond, (p.x - 55) / 68};
  if (p.x >= kListX && p.x <= kListRight && p.y >= kListY && p.y <= kListBottom)
    return {kScene, (p.x - kListX) / 200 + 2 * ((p.y - kListY) / 12)};
  for (int k = 0; k < 10; ++k)
    if (slotBox(k).contains(p)) return {kSlot, k};
  // Rows are 14 high: y 431 gives (363 / 14) = row 25, the last of the 26 shown.
  if (p.x >= 477 && p.x <= 700 && p.y >= 68 && p.y <= 431) return {kRow, (p.y - 68) / 14};
  for (int b = 1; b <= 7; ++b)
    if (kButtons[b].contains(p)) return {kButton, b};
  return {};
}

// -1 for positions beyond the list and for holes.
int sceneAt(const RecollectionState& st, int pos) {
  return pos >= 0 && static_cast<std::size_t>(pos) < st.positions.size()
             ? st.positions[std::size_t(pos)]
             : -1;
}

// Script archive 1 is searched before archive 0.
bool haveScenario(const Engine& e, std::string_view name) {
  return FindEntry(e.archives.script[1], name) >= 0 || FindEntry(e.archives.script[0], name) >= 0;
}

// Leaves st.preview in place, so the last preview picture stays on screen; startPreview clears it.
void stopPreview(RecollectionState& st) {
  st.previewLines.clear();
  st.previewNext = 0;
  st.previewCountdown = 0;
}

// The picture lines of the scene, stepped through by the timer from its next tick.
void startPreview(Engine& e, int line) {
  RecollectionState& st = stateOf(e);
  stopPreview(st);
  st.preview = Surface{};
  const std::string& name = listOf(e).scenario[static_cast<std::size_t>(line)];
  // The replay's own scenario first: that is what the scene plays.
  const std::string replay = "k_" + name;
  // A scene with scenario "abc" previews "k_abc" when that exists and "abc" otherwise.
  const std::string& use = haveScenario(e, replay) ? replay : name;
  if (!haveScenario(e, use) || !LoadScenario(e, use, ScenarioTarget::Auxiliary)) return;
  for (const std::string_view raw : splitDataLines(auxiliaryData(e))) {
    const std::string l = upperSjis(raw);
    // Lines shorter than 4 characters are skipped, so the substr(1, 3) below always has its three
    // characters.
    if (l.size() < 4) continue;
    const std::string_view word = std::string_view(l).substr(1, 3);
    if (word == "GRA" || word == "GRB" || word == "SPR") st.previewLines.push_back(l);
  }
  if (st.previewLines.empty()) return;
  // The preview surfaces are resized and its layers reset at each start, so every preview builds
  // from an empty scene.
  st.previewBackground.resize(Surfaces::kWidth, Surfaces::kHeight);
  for (Surface& s : st.previewSprites) s.resize(200, Surfaces::kHeight);
  st.previewLayers = SceneLayers{};
  // 1 makes the next tick take the first step.
  st.previewCountdown = 1;
}

// One picture line applied to the preview's own scene, which is swapped in for the
// story's while it is built.
void previewStep(Engine& e) {
  RecollectionState& st = stateOf(e);
  // GRB lines are kept in the list but skipped here, so they never produce a picture.
  while (st.previewNext < st.previewLines.size() &&
         std::string_view(st.previewLines[st.previewNext]).substr(1, 3) == "GRB")
    ++st.previewNext;
  if (st.previewNext >= st.previewLines.size()) {
    stopPreview(st);
    return;
  }
  const std::string line = st.previewLines[st.previewNext++];
  const std::string_view arg = line.size() > 5 ? std::string_view(line).substr(5) : "";
  Surfaces& s = e.surfaces;
  Surface scene;
  scene.resize(Surfaces::kWidth, Surfaces::kHeight);
  // Saved and restored after the step, so building the preview leaves the story's sprite setting
  // as it was.
  const auto spriteSpec = e.script.sprites;
  // The story's surfaces go out and the preview's come in; the swaps after composing undo these
  // four in reverse order.
  std::swap(s.background, st.previewBackground);
  std::swap(s.sprites, st.previewSprites);
  std::swap(s.layers, st.previewLayers);
  std::swap(s.scene, scene);
  if (std::string_view(line).substr(1, 3) == "GRA")
    SetBackground(e, arg, true);
  else
    SetSprites(s, e.archives, arg);
  ComposeScene(s, spritePlaces(e.vars));
  st.preview.resize(160, 120);
  // Takes every fifth pixel in each direction (15 bytes is five 3-byte pixels), giving the 160 x
  // 120 thumbnail.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x)
      std::copy_n(s.scene.row(y * 5) + 15 * x, 3, st.preview.row(y) + 3 * x);
  std::swap(s.scene, scene);
  std::swap(s.layers, st.previewLayers);
  std::swap(s.sprites, st.previewSprites);
  std::swap(s.background, st.previewBackground);
  e.script.sprites = spriteSpec;
  // With the 55 ms timer, 19 ticks puts about 1045 ms between pictures; the last picture stops the
  // preview.
  if (st.previewNext < st.previewLines.size())
    st.previewCountdown = kPreviewSteps;
  else
    stopPreview(st);
  // Also drawn into the back buffer so that later presents keep showing it.
  copyRect(e.surfaces.screen, 0, 0, st.preview, 0, 0, 160, 120);
  present(e);
}

// Starts the first playable scene of the playlist in progress from entry `from`; false
// when none is left.
bool playFrom(Engine& e, int from) {
  RecollectionState& st = stateOf(e);
  const RecollectionList& list = listOf(e);
  // Stops at the first 0 entry or after entry 49.
  for (int i = from; i < 50 && st.playing[std::size_t(i)] != 0; ++i) {
    const int line = st.playing[std::size_t(i)];
    if (!list.isScene(line)) {
      warn("recollection: playlist entry " + std::to_string(line) +
           " is not a scene of \"sys_flashbak\"; passed over");
      continue;
    }
    const std::string name = "k_" + list.scenario[std::size_t(line)];
    // The replay scenario is "k_" plus the scene's scenario; one that cannot start is skipped and
    // the next entry is tried.
    if (!startReplay(e, name, kFromRecollection, st.returnPoint)) {
      warn("recollection: no scenario \"" + name + "\"; the scene is passed over");
      continue;
    }
    st.playingPos = i;
    st.hoverKind = 0;
    st.pressed = st.dragging = false;
    stopPreview(st);
    // Scene skip is offered only when another entry follows this one.
    e.extras.menu.sceneSkip = i + 1 < 50 && st.playing[std::size_t(i + 1)] != 0;
    e.extras.menu.endReplay = true;
    return true;
  }
  return false;
}

// If no entry can start, st.playing is cleared.
void play(Engine& e, const std::array<std::int32_t, 50>& list) {
  RecollectionState& st = stateOf(e);
  st.playing = list;
  st.playingPos = 0;
  if (!playFrom(e, 0)) st.playing.fill(0);
}

void leave(Engine& e) {
  RecollectionState& st = stateOf(e);
  st.open = false;
  st.releasePictures();
  e.extras.menu = ReplayMenu{};
  e.screens.pop(e, recollectionScreen());
  // The playlists are the player's: kept on disk as soon as the screen is left.
  UpdateGlobalData(e);
}

void pressButton(Engine& e, int b) {
  RecollectionState& st = stateOf(e);
  auto& list = slotList(e);
  // Cases 1, 2 and 6 return without redrawing because they leave the screen or start a scene; the
  // editing cases fall through to the redraw.
  switch (b) {
    case 1:
      leave(e);
      return;
    case 2:
      if (list[0] != 0) play(e, list);
      return;
    case 3:
      list.fill(0);
      st.selectedEntry = 0;
      break;
    case 4:
      if (st.selectedEntry > 0) {
        // Removal covers all 50 entries. If the selected row was the last entry, the selection
        // moves up one: with 3 entries and row 3 removed, list[2] is 0 and the selection becomes
        // 2.
        removeFromPlaylist(list, st.selectedEntry - 1, 49);
        if (list[std::size_t(st.selectedEntry - 1)] == 0) --st.selectedEntry;
      }
      break;
    case 5:
      if (const int line = sceneAt(st, st.selected - 1); line >= 0)
        appendToPlaylist(list, line, kPlaylistRowsShown);
      break;
    case 6:
      if (const int line = sceneAt(st, st.selected - 1); line >= 0) {
        std::array<std::int32_t, 50> one{};
        one[0] = line;
        play(e, one);
      }
      return;
    case 7: {
      const int slot = st.slot;
      if (auto renamed = askSlotName(e, slotName(e, slot))) {
        setField(e.playlists.names[std::size_t(slot)], *renamed);
        UpdateGlobalData(e);
      }
      break;
    }
    default:
      return;
  }
  // Redraws only while the game is still in the recollection mode.
  if (e.run.gameMode == kRecollection) redraw(e);
}

// Only records the press; recollectionMouseMove turns it into a drag after the pointer moves
// kDragSlack pixels.
void startDrag(RecollectionState& st, Point p, int line, int fromRow) {
  st.pressed = true;
  st.dragging = false;
  st.dragLine = line;
  st.dragFromRow = fromRow;
  st.pressAt = st.dragAt = p;
  // The label hangs from the pointer by the point its drop is measured from.
  st.dragGrab = {50, 10};
}

void drop(Engine& e, Point p) {
  RecollectionState& st = stateOf(e);
  auto& list = slotList(e);
  // Undoes the grab offset: with grab (50, 10) this measures the drop at p itself.
  const Point at{p.x - st.dragGrab.x + 50, p.y - st.dragGrab.y + 10};
  // The drop area, x 500..649, is narrower than the row hit area, x 477..700.
  if (at.x >= 500 && at.x <= 649 && at.y >= 68 && at.y <= 431) {
    int row = (at.y - 68) / 14;
    if (st.dragFromRow >= 0) {
      removeFromPlaylist(list, st.dragFromRow, kPlaylistRowsShown - 1);
      // Taking out an earlier row shifts the target up. Dragging C from row 2 to row 5 in A B C D
      // E F gives A B D E F, then insertion at row 4 gives A B D E C F.
      if (st.dragFromRow < row) --row;
    }
    insertIntoPlaylist(list, row, st.dragLine);
  } else if (st.dragFromRow >= 0) {
    removeFromPlaylist(list, st.dragFromRow, kPlaylistRowsShown - 1);
  }
  st.selectedEntry = 0;
}

}  // namespace

bool appendToPlaylist(std::array<std::int32_t, 50>& list, int line, int limit) {
  for (int i = 0; i < limit && i < 50; ++i)
    if (list[std::size_t(i)] == 0) {
      list[std::size_t(i)] = line;
      return true;
    }
  return false;
}

void removeFromPlaylist(std::array<std::int32_t, 50>& list, int row, int last) {
  // Does nothing when row is outside 0..last or last is beyond the array.
  if (row < 0 || row > last || last >= 50) return;
  // Row 1 with last 3 turns [a, b, c, d] into [a, c, d, 0].
  for (int i = row; i < last; ++i) list[std::size_t(i)] = list[std::size_t(i + 1)];
  list[std::size_t(last)] = 0;
}

void insertIntoPlaylist(std::array<std::int32_t, 50>& list, int row, int line) {
  if (row < 0 || row >= kPlaylistRowsShown) return;
  // An empty target row gets the line at the first empty row among the 26 instead, so the list
  // stays without gaps.
  if (list[std::size_t(row)] == 0) {
    appendToPlaylist(list, line, kPlaylistRowsShown);
    return;
  }
  // Shifts rows down from row; the entry in row 25 falls off.
  for (int i = kPlaylistRowsShown - 1; i > row; --i)
    list[std::size_t(i)] = list[std::size_t(i - 1)];
  list[std::size_t(row)] = line;
}

void RecollectionState::releasePictures() {
  face = lit = strips = preview = Surface{};
  previewBackground = Surface{};
  for (Surface& s : previewSprites) s = Surface{};
  stopPreview(*this);
}

void EnterRecollection(Engine& e) {
  RecollectionState& st = stateOf(e);
  LoadPicture(e, "ss_kaiso", st.face);
  LoadPicture(e, "ss_kaiso2", st.lit);
  LoadPicture(e, "ss_kaiso_p", st.strips);
  st.open = true;
  st.slot = 0;
  st.tab = 0;
  st.selected = 0;
  st.selectedEntry = 0;
  // Negative sub-tab and second-row choices are clamped to 0; others are kept from the last visit.
  for (int& s : st.subTab) s = std::max(s, 0);
  for (int& s : st.secondRow) s = std::max(s, 0);
  st.hoverKind = 0;
  st.pressed = st.dragging = false;
  st.preview = Surface{};
  stopPreview(st);
  // Saved before the screen is pushed, so that playFrom and SceneEnded can come back to it.
  saveReturnPoint(e, st.returnPoint);
  e.screens.push(e, recollectionScreen());
  redraw(e);
  // Sets the hover from wherever the pointer already is.
  recollectionMouseMove(e, e.host.cursorPos());
}

void recollectionMouseMove(Engine& e, Point p) {
  RecollectionState& st = stateOf(e);
  // Ignores the pointer while another mode runs, such as a scene being replayed.
  if (!st.open || e.run.gameMode != kRecollection) return;
  if (st.pressed) {
    if (!st.dragging &&
        (std::abs(p.x - st.pressAt.x) >= kDragSlack || std::abs(p.y - st.pressAt.y) >= kDragSlack))
      st.dragging = true;
    // While dragging, only the label moves: present without a redraw of the screen.
    if (st.dragging) {
      st.dragAt = p;
      present(e);
      return;
    }
  }
  const Hit h = hitTest(st, p);
  int kind = 0, index = -1;
  if (h.region == kButton) {
    kind = 1, index = h.index;
  } else if (h.region == kSlot) {
    kind = 2, index = h.index;
  } else if (h.region == kScene && sceneAt(st, h.index) >= 0) {
    kind = 3, index = h.index;
  } else if (h.region == kRow && h.index < kPlaylistRowsShown &&
             slotList(e)[std::size_t(h.index)] != 0) {
    kind = 4, index = h.index;
  }
  // Presents only when the hovered thing changes.
  if (kind == st.hoverKind && index == st.hoverIndex) return;
  st.hoverKind = kind;
  st.hoverIndex = index;
  present(e);
}

void recollectionMouseDown(Engine& e, Point p, MouseButton button) {
  RecollectionState& st = stateOf(e);
  if (!st.open || e.run.gameMode != kRecollection) return;
  const bool left = button == MouseButton::Left;
  const Hit h = hitTest(st, p);
  switch (h.region) {
    case kTab:
      if (!left) return;
      st.tab = h.index;
      st.selected = 0;
      break;
    case kSubTab:
      if (!left) return;
      st.subTab[std::size_t(st.tab)] = h.index;
      st.selected = 0;
      break;
    case kSecond:
      if (!left) return;
      st.secondRow[std::size_t(st.subTab[0])] = h.index;
      st.selected = 0;
      break;
    case kScene: {
      const int line = sceneAt(st, h.index);
      // A right press always selects the scene and starts its preview; a left press on a scene
      // that is not yet selected selects it and may start a drag.
      if (line >= 0 && (!left || st.selected != h.index + 1)) {
        st.selected = h.index + 1;
        startDrag(st, p, line, -1);
        if (!left) startPreview(e, line);
      } else if (left && st.selected != 0) {
        // A second press on the chosen scene (or on a hole while one is chosen) adds
        // it; this way reaches past the rows the box shows.
        appendToPlaylist(slotList(e), sceneAt(st, st.selected - 1), 30);
      } else {
        return;
      }
      break;
    }
    case kSlot:
      if (!left) return;
      st.slot = h.index;
      st.selectedEntry = 0;
      break;
    case kRow: {
      const auto& list = slotList(e);
      // Rows beyond those shown or empty are ignored; a right press selects the entry without a
      // drag.
      if (h.index >= kPlaylistRowsShown || list[std::size_t(h.index)] == 0) return;
      st.selectedEntry = h.index + 1;
      if (left) startDrag(st, p, list[std::size_t(h.index)], h.index);
      break;
    }
    case kButton:
      // pressButton does its own redraw or leaves the screen, hence the return.
      if (left) pressButton(e, h.index);
      return;
    default:
      return;
  }
  redraw(e);
}

void recollectionMouseUp(Engine& e, Point p, MouseButton) {
  RecollectionState& st = stateOf(e);
  // A release is ignored unless a press on a scene or a row came first.
  if (!st.open || e.run.gameMode != kRecollection || !st.pressed) return;
  const bool dragged = st.dragging;
  st.pressed = st.dragging = false;
  // A press and release in place is a click, not a drag: it must not move or drop an
  // entry.
  if (dragged) drop(e, p);
  // The hover is cleared and then worked out again for p once the screen is redrawn.
  st.hoverKind = 0;
  st.hoverIndex = -1;
  redraw(e);
  recollectionMouseMove(e, p);
}

void recollectionTick(Engine& e) {
  RecollectionState& st = stateOf(e);
  // Counts down only while the screen is open and a preview is running.
  if (!st.open || st.previewCountdown <= 0) return;
  if (--st.previewCountdown == 0) previewStep(e);
}

void SceneEnded(Engine& e, bool skip) {
  RecollectionState& st = stateOf(e);
  StopLoopSe(e.soundSystem());
  // A scene not played from this screen only resets the origin to the story.
  if (!st.open) {
    e.run.origin = kFromStory;
    return;
  }
  // skip ends the whole playlist; otherwise the next playable entry starts, or the screen comes
  // back when there is none.
  if (!skip && playFrom(e, st.playingPos + 1)) return;
  returnToScreen(e, st.returnPoint, recollectionScreen());
  st.selected = 0;
  st.hoverKind = 0;
  redraw(e);
  e.setMusic(10);
}

}  // namespace torvan
