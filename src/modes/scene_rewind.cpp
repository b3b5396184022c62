/*
 * StartRewind keeps the story's surfaces, sprite list and text mode in e.rewind, sets the
 * page-history mode and shows an older slot. RewindStep moves depth one page and redraws through
 * showSlot. EndRewind moves everything back and clears e.rewind. RewindStep and EndRewind do
 * nothing unless GameMode is kPageHistory, so StartRewind must succeed first.
 */
#include "modes/scene_rewind.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/text_room.h"

namespace torvan {

namespace {

constexpr int kHistoryColour = 4;  // yellow
constexpr int kPanelTop = 400;

// strnlen stops at the buffer's end, so a field with no 0 byte is taken whole.
std::string untilNul(const char* data, std::size_t size) {
  return std::string(data, strnlen(data, size));
}

void keepStory(Engine& e) {
  SceneRewind& r = e.rewind;
  Surfaces& s = e.surfaces;
  r.screen = s.screen;
  r.scene = s.scene;
  r.background = s.background;
  r.sprites = s.sprites;
  r.layers = s.layers;
  r.spriteList = untilNul(e.script.sprites.data(), e.script.sprites.size());
  r.textMode = e.vars.sys[sys::kFullScreenText];
}

void restoreStory(Engine& e) {
  SceneRewind& r = e.rewind;
  Surfaces& s = e.surfaces;
  s.screen = std::move(r.screen);
  s.scene = std::move(r.scene);
  s.background = std::move(r.background);
  s.sprites = std::move(r.sprites);
  s.layers = std::move(r.layers);
  auto& sprites = e.script.sprites;
  sprites.fill(0);
  std::memcpy(sprites.data(), r.spriteList.data(),
              std::min(r.spriteList.size(), sprites.size() - 1));
  e.vars.sys[sys::kFullScreenText] = r.textMode;
  // The panel was last built over a page of the history.
  invalidatePanel(e.messageWindow);
  // Resetting puts depth back to 0, which marks that no rewind runs.
  r = SceneRewind{};
}

// Shows page history slot k as it was read.
void showSlot(Engine& e, int k) {
  const PageHistory& h = e.history;
  Surfaces& s = e.surfaces;
  const std::size_t slot = std::size_t(k);
  const std::string picture = untilNul(h.pictures[slot].data(), h.pictures[slot].size());
  const std::size_t comma = picture.find(',');
  const std::string name = picture.substr(0, comma);
  const std::string sprites =
      comma == std::string::npos ? std::string() : picture.substr(comma + 1);
  // Names starting with s or S go to fillBackground. For others, an empty name or a failed load
  // leaves the background only resized to the screen.
  if (!name.empty() && (name[0] == 's' || name[0] == 'S')) {
    fillBackground(s, name);
  } else if (name.empty() || !loadNamedPicture(e.archives, name, s.background)) {
    s.background.resize(Surfaces::kWidth, Surfaces::kHeight);
  }
  SetSprites(s, e.archives, sprites);
  ComposeScene(s, spritePlaces(e.vars));
  ApplyTone(s.scene, sceneTone(e.vars));

  auto& sys = e.vars.sys;
  sys[sys::kFullScreenText] = h.textModes[slot];
  const bool full = h.textModes[slot] != 0;
  if (full) {
    // The darkness setting is scaled by 16 and clamped: 10 gives 160, and 20 gives 320, clamped to
    // 256.
    Darken(s.scene, s.screen, std::clamp(sys[sys::kFullScreenDarkness] * 16, 0, 256));
  } else {
    copyRect(s.screen, 0, 0, s.scene, 0, 0, s.scene.width, s.scene.height);
    invalidatePanel(e.messageWindow);
    BuildPanel(e.text());
    const Surface& panel = s.panel[kPanelImage];
    copyRect(s.screen, 0, kPanelTop, panel, 0, 0, panel.width, panel.height);
    // Row 0 of the page is drawn as the name row at x 48, y 428, over the panel placed at y 400.
    const auto& nameRow = h.pages[slot][0];
    DrawTextRun(e.glyphs, untilNul(reinterpret_cast<const char*>(nameRow.data()), nameRow.size()),
                48, s.screen, kHistoryColour, 428);
  }
  drawGridText(e.text(), h.pages[slot], nullptr, kHistoryColour, full, false);
  showSurface(e.host, e.surfaces, s.screen);

  const std::string voices = untilNul(h.voiceLists[slot].data(), h.voiceLists[slot].size());
  // Only the first entry of the space-separated voice list is played.
  const std::string first = voices.substr(0, voices.find(' '));
  if (!first.empty()) PlaySoundCue(e.soundSystem(), first);
}

int slotAt(const Engine& e, int depth) {
  // The result is never negative: StartRewind needs counter ≥ 2, and RewindStep steps older only
  // while counter - depth > 0.
  return (e.history.counter - depth) % PageHistory::kSlots;
}

}  // namespace

bool StartRewind(Engine& e) {
  // Only while the window is allowed and the story itself is on top of the screen stack.
  if (e.vars.sys[sys::kWindowAllowed] == 0 || !e.screens.storyOnTop(e)) return false;
  // With fewer than two pages there is no earlier page to show.
  if (e.history.counter < 2) return false;
  keepStory(e);
  e.rewind.depth = 2;
  e.run.gameMode = kPageHistory;
  // The tool strip is reapplied after the mode changes, so it matches page-history mode.
  e.applyToolStrip();
  showSlot(e, slotAt(e, 2));
  return true;
}

void RewindStep(Engine& e, int direction) {
  if (e.run.gameMode != kPageHistory) return;
  SceneRewind& r = e.rewind;
  if (direction > 0) {
    // Stepping older stops at kSlots pages back, or when no older page was committed.
    if (r.depth >= PageHistory::kSlots || e.history.counter - r.depth <= 0) return;
    ++r.depth;
    showSlot(e, slotAt(e, r.depth));
  } else if (r.depth <= 2) {
    EndRewind(e);
  } else {
    --r.depth;
    showSlot(e, slotAt(e, r.depth));
  }
}

void EndRewind(Engine& e) {
  if (e.run.gameMode != kPageHistory) return;
  // The newest page once more (its voice plays again), then the story as it was left.
  showSlot(e, slotAt(e, 1));
  restoreStory(e);
  e.run.gameMode = kStory;
  e.applyToolStrip();
  showSurface(e.host, e.surfaces, e.surfaces.screen);
}

}  // namespace torvan
