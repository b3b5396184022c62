/*
 * Runs the gallery viewer of a "view" block: a page of slots and NEXT, PREV and EXIT buttons over
 * three pictures per page. OpenViewer reads the block, works out each slot's state and draws the
 * page. The first picture is the base, locked slots get the plate, and fully opened slots get the
 * third picture's area; the second picture is the source of every highlight. viewerMouseMove
 * lights what the pointer enters, and viewerStep lowers each lit level by one per pass and redraws
 * it. viewerMouseDown acts by block type: full-screen pictures, a scene replay, or music.
 */
#include "modes/gallery_viewer.h"

#include <cstdio>

#include "archive/archive_index.h"
#include "archive/load_picture.h"
#include "base/log.h"
#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/present.h"
#include "graphics/sprite_draw.h"
#include "modes/recollection.h"
#include "modes/screens.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

// drawLevel's weight is 8 x level out of 256, so 16 gives a half blend and kPulse's 32 a full one.
constexpr int kHeld = 16;           // the level of a highlight under the pointer
constexpr int kPulse = 32;          // a playing song's slot, fully lit
constexpr int kPulseFrames = 32;    // passes between two pulses
constexpr int kButtonHoldMs = 100;  // a pressed PREV or EXIT stays lit this long

ViewerState& stateOf(Engine& e) {
  return e.extras.viewer;
}

// Slot numbers are 1-based: slot k reads entry k - 1 of the block's positions.
Rect slotRect(const ViewerState& v, int k) {
  return {v.block.slotX[std::size_t(k - 1)], v.block.slotY[std::size_t(k - 1)], v.block.thumbWidth,
          v.block.thumbHeight};
}

Rect buttonRect(const ViewRect& r) {
  return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
}

// The rectangle of a hit code.
Rect hitRect(const ViewerState& v, int hit) {
  if (hit == kHitNext) return buttonRect(v.block.next);
  if (hit == kHitPrev) return buttonRect(v.block.prev);
  if (hit == kHitExit) return buttonRect(v.block.exit);
  // Any code other than the three buttons is taken as a slot number.
  return slotRect(v, hit);
}

bool contains(const Rect& r, Point p) {
  return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

void LoadPicture(Engine& e, const std::string& name, Surface& into) {
  // `into` is emptied first, so an empty name or a missing picture leaves an empty surface and the
  // page is drawn without it.
  into = Surface{};
  if (name.empty()) return;
  if (!torvan::LoadPicture(e.archives, name, into))
    e.archives.warned.warn("viewer:" + name,
                           "viewer: no picture \"" + name + "\"; drawn without it");
}

// The picture-seen flag of a slot's picture `i`, by the block's own numbering.
bool pictureSeen(const Engine& e, const ViewSlot& s, std::size_t i) {
  // With firstNumber 10, picture 2 reads flag 12. Numbers at or past kMaxGalleryPictures count as
  // unseen.
  const std::size_t number = static_cast<std::size_t>(s.firstNumber) + i;
  return number < kMaxGalleryPictures && e.vars.pictureSeen.get(number);
}

// Which slots can be opened, and the block's completion.
void computeStates(Engine& e) {
  ViewerState& v = stateOf(e);
  // Slot states: 0 is drawn as the base and cannot be hit; 1 shows the plate and cannot be hit; 2
  // can be opened; 3 shows the third picture.
  v.states.assign(v.block.pages.size(), {});
  v.total = v.seen = 0;
  for (std::size_t p = 0; p < v.block.pages.size(); ++p)
    for (int k = 0; k < kViewSlots; ++k) {
      const ViewSlot& s = v.block.pages[p].thumbs[std::size_t(k)];
      int& state = v.states[p][std::size_t(k)];
      switch (v.block.type) {
        case kPictureGallery: {
          if (!s.listed || s.pictures.empty()) break;
          int seen = 0;
          for (std::size_t i = 0; i < s.pictures.size(); ++i) seen += pictureSeen(e, s, i) ? 1 : 0;
          v.total += static_cast<int>(s.pictures.size());
          v.seen += seen;
          // A slot of four pictures gets 1 with none seen, 2 with two seen and 3 with all four
          // seen. Only listed slots with pictures count towards total and seen.
          state = seen == 0 ? 1 : seen == static_cast<int>(s.pictures.size()) ? 3 : 2;
          break;
        }
        case kSceneGallery:
          if (s.listed)
            state = s.flag >= 0 && e.vars.evr.get(static_cast<std::size_t>(s.flag)) ? 3 : 1;
          break;
        case kMusicRoom:
          if (s.listed) state = 2;
          break;
        default:
          // Other block types open the first 30 slots, whether listed or not.
          if (k < 30) state = 2;
          break;
      }
    }
}

int stateAt(const ViewerState& v, int k) {
  if (v.page < 0 || static_cast<std::size_t>(v.page) >= v.states.size()) return 0;
  return v.states[std::size_t(v.page)][std::size_t(k - 1)];
}

// "%3d" in the digits of "sys_vwnum": each digit 45 rows of a 48-pixel image beside its
// 48-pixel mask.
void drawPercentage(ViewerState& v, Surface& s) {
  // 37 seen of 120 gives 30, printed as " 30". The blank is skipped, so only two digits are drawn,
  // at x 308 and 356.
  const int percent = v.total == 0 ? 0 : v.seen >= v.total ? 100 : v.seen * 100 / v.total;
  char text[8];
  std::snprintf(text, sizeof text, "%3d", percent);
  // The image needs ten digits of 45 rows (450) at a 96-pixel width; a smaller one draws no
  // percentage.
  if (v.digits.width < 96 || v.digits.height < 450) return;
  Surface digit;
  digit.resize(96, 45);
  for (int i = 0; i < 3; ++i) {
    if (text[i] == ' ') continue;
    copyRect(digit, 0, 0, v.digits, 0, 45 * (text[i] - '0'), 96, 45);
    DrawSideMasked(s, 260 + 48 * i, 530, digit);
  }
}

void drawPage(Engine& e) {
  ViewerState& v = stateOf(e);
  const ViewPage& page = v.block.pages[std::size_t(v.page)];
  LoadPicture(e, page.pictures[0], v.first);
  LoadPicture(e, page.pictures[1], v.second);
  LoadPicture(e, page.pictures[2], v.third);
  Surface& s = v.shown;
  s.resize(Surfaces::kWidth, Surfaces::kHeight);
  copyRect(s, 0, 0, v.first, 0, 0, s.width, s.height);
  for (int k = 1; k <= kViewSlots; ++k) {
    const Rect r = slotRect(v, k);
    const int state = stateAt(v, k);
    if (state == 1 && !v.plate.empty())
      DrawSideMasked(s, r.x, r.y, v.plate);
    else if (state == 3)
      copyRect(s, r.x, r.y, v.third, r.x, r.y, r.w, r.h);
  }
  if (v.block.type == kPictureGallery) drawPercentage(v, s);
  // Levels and the hovered entry are cleared, so the next mouse move lights the entry under the
  // pointer again.
  v.levels.fill(0);
  v.hovered = 0;
  e.surfaces.screen = s;
  showSurface(e.host, e.surfaces, e.surfaces.screen);
}

// The rectangle of a hit code drawn as `level` sixteenths of the highlighted picture
// over the page, on the back buffer and the window.
void drawLevel(Engine& e, int hit, int level) {
  ViewerState& v = stateOf(e);
  const Rect r = hitRect(v, hit);
  Surface& screen = e.surfaces.screen;
  // a is the part of the page that fits and b the part of the highlight picture. Where the
  // highlight picture is smaller, the rest of each row is copied from the page.
  const CopyArea a = clipCopy(screen, r.x, r.y, v.shown, r.x, r.y, r.w, r.h);
  const CopyArea b = clipCopy(screen, r.x, r.y, v.second, r.x, r.y, r.w, r.h);
  if (a.empty()) return;
  const int w = std::min(a.w, b.w), h = std::min(a.h, b.h);
  // Level 16 gives 128, so each byte becomes (128 g + 128 f) >> 8, the mean of the two pictures.
  const int alpha = std::min(256, 8 * level);
  for (int y = 0; y < a.h; ++y) {
    std::uint8_t* d = screen.row(a.dy + y) + 3 * a.dx;
    const std::uint8_t* f = v.shown.row(a.sy + y) + 3 * a.sx;
    if (y >= h || b.empty()) {
      std::copy_n(f, 3 * a.w, d);
      continue;
    }
    const std::uint8_t* g = v.second.row(b.sy + y) + 3 * b.sx;
    for (int x = 0; x < 3 * a.w; ++x)
      d[x] = x < 3 * w ? std::uint8_t((alpha * g[x] + (256 - alpha) * f[x]) >> 8) : f[x];
  }
  presentArea(e.host, e.surfaces, a.dx, a.dy, a.w, a.h);
}

void showRect(Engine& e, const Surface& from, const Rect& r) {
  const Rect at = copyRect(e.surfaces.screen, r.x, r.y, from, r.x, r.y, r.w, r.h);
  if (at.w > 0) presentArea(e.host, e.surfaces, at.x, at.y, at.w, at.h);
}

void drawTitle(Engine& e, int hit) {
  ViewerState& v = stateOf(e);
  if (v.block.type != kSceneGallery) return;
  if (hit >= 1 && hit <= kViewSlots) {
    // The strip is restored from the second picture, then the title is centred on x 584 at y 40 in
    // 16-pixel letters.
    showRect(e, v.second, kSceneTitleStrip);
    const std::string& title =
        v.block.pages[std::size_t(v.page)].thumbs[std::size_t(hit - 1)].title;
    const int w = measurePlainText(e.glyphs, title, 16);
    drawPlainText(e.glyphs, e.surfaces.screen, 584 - w / 2, 40, title, 16, Rgb{255, 255, 255});
    presentArea(e.host, e.surfaces, kSceneTitleStrip.x, kSceneTitleStrip.y, kSceneTitleStrip.w,
                kSceneTitleStrip.h);
  } else {
    showRect(e, v.shown, kSceneTitleStrip);
  }
}

void showFullPicture(Engine& e) {
  ViewerState& v = stateOf(e);
  Surface picture;
  LoadPicture(e, v.fullPictures[v.fullIndex], picture);
  Surface& s = e.surfaces.screen;
  // A picture smaller than the screen leaves black beside it.
  s.fill(0, 0, 0);
  copyRect(s, 0, 0, picture, 0, 0, s.width, s.height);
  showSurface(e.host, e.surfaces, s);
}

void leave(Engine& e) {
  ViewerState& v = stateOf(e);
  e.setMusic(0);
  v.playing = 0;
  v.releasePictures();
  e.screens.pop(e, galleryScreen());
  e.run.origin = kFromStory;
  e.vars.sys[sys::kMenuLevel] = 1;
  e.applyToolStrip();
}

void clickSlot(Engine& e, int k, bool left) {
  ViewerState& v = stateOf(e);
  const ViewSlot& slot = v.block.pages[std::size_t(v.page)].thumbs[std::size_t(k - 1)];
  if (!left) return;
  switch (v.block.type) {
    case kPictureGallery:
      v.fullPictures.clear();
      for (std::size_t i = 0; i < slot.pictures.size(); ++i)
        if (pictureSeen(e, slot, i)) v.fullPictures.push_back(slot.pictures[i]);
      if (v.fullPictures.empty()) return;
      v.fullScreen = true;
      v.fullIndex = 0;
      showFullPicture(e);
      return;
    case kSceneGallery:
      if (stateAt(v, k) != 3) return;
      // The return point is saved before the replay starts, so ReturnFromReplay can bring the page
      // back.
      saveReturnPoint(e, v.returnPoint);
      if (!startReplay(e, slot.scenario, kFromGallery, v.returnPoint)) {
        warn("viewer: no scenario \"" + slot.scenario + "\" to replay");
        return;
      }
      e.vars.sys[sys::kWindowAllowed] = 1;
      e.extras.menu.endReplay = true;
      return;
    case kMusicRoom:
      showRect(e, v.third, slotRect(v, k));
      e.setMusic(k);
      v.playing = k;
      return;
    default:
      e.setMusic(k);
      // lastPlayed lets NEXT restart the song after PREV or EXIT has stopped it.
      v.playing = v.lastPlayed = k;
      return;
  }
}

void turnPage(Engine& e, int by) {
  ViewerState& v = stateOf(e);
  const int pages = static_cast<int>(v.block.pages.size());
  // With 5 pages, PREV from page 0 gives (0 - 1 + 5) % 5 = 4.
  v.page = (v.page + by + pages) % pages;
  drawPage(e);
}

}  // namespace

int viewerHitTest(const ViewerState& v, Point p) {
  for (int k = 1; k <= kViewSlots; ++k)
    if (stateAt(v, k) >= 2 && contains(slotRect(v, k), p)) return k;
  if (v.block.next.contains(p.x, p.y)) return kHitNext;
  if (v.block.prev.contains(p.x, p.y)) return kHitPrev;
  if (v.block.exit.contains(p.x, p.y)) return kHitExit;
  return 0;
}

void ViewerState::releasePictures() {
  first = second = third = shown = plate = digits = Surface{};
  block = ViewBlock{};
  states.clear();
  open = false;
  fullScreen = false;
}

void OpenViewer(Engine& e, std::string_view name) {
  ViewerState& v = stateOf(e);
  const bool have =
      FindEntry(e.archives.script[1], "view") >= 0 || FindEntry(e.archives.script[0], "view") >= 0;
  if (!have || !LoadScenario(e, "view", ScenarioTarget::Auxiliary)) {
    scriptWarning(e, "viewer: the game has no \"view\"; the story goes on");
    return;
  }
  ViewRead read = readViewBlock(auxiliaryData(e), name);
  for (const std::string& f : read.faults) warn("\"view\" " + f);
  if (!read.block.found) {
    scriptWarning(e,
                  "viewer: no block \"" + std::string(name) + "\" in \"view\"; the story goes on");
    return;
  }
  // The state is reset before the new block is taken, so nothing from an earlier opening stays.
  v = ViewerState{};
  v.open = true;
  v.name = std::string(name);
  v.block = std::move(read.block);
  LoadPicture(e, "sys_vwnum", v.digits);
  LoadPicture(e, v.block.plate, v.plate);
  e.vars.sys[sys::kMenuLevel] = 2;
  e.applyToolStrip();
  // States must exist before drawPage, which reads them for every slot.
  computeStates(e);
  e.screens.push(e, galleryScreen());
  drawPage(e);
  viewerMouseMove(e, e.host.cursorPos());
}

void viewerStep(Engine& e) {
  ViewerState& v = stateOf(e);
  if (!v.open || v.fullScreen) return;
  ++v.frame;
  // Every 32 passes the playing song's slot is lit fully and NEXT at the held level, and both then
  // fade.
  if (v.block.type == kSongList && v.playing > 0 && v.frame % kPulseFrames == 0) {
    v.levels[std::size_t(v.playing - 1)] = kPulse;
    v.levels[std::size_t(kHitNext - 1)] = kHeld;
  }
  for (int i = 0; i < static_cast<int>(v.levels.size()); ++i) {
    int& level = v.levels[std::size_t(i)];
    // The hovered entry keeps its level, so it stays lit until the pointer leaves.
    if (level == 0 || i + 1 == v.hovered) continue;
    --level;
    drawLevel(e, i + 1, level);
  }
}

void viewerMouseMove(Engine& e, Point p) {
  ViewerState& v = stateOf(e);
  if (!v.open || v.fullScreen || e.run.gameMode != kGallery) return;
  const int hit = viewerHitTest(v, p);
  if (hit == v.hovered) return;
  const bool wasSlot = v.hovered >= 1 && v.hovered <= kViewSlots;
  v.hovered = hit;
  if (hit != 0) {
    // The entry is shown fully in the highlight picture, and its level starts at kHeld, from which
    // it fades once the pointer leaves.
    showRect(e, v.second, hitRect(v, hit));
    v.levels[std::size_t(hit - 1)] = kHeld;
  }
  if (hit >= 1 && hit <= kViewSlots)
    drawTitle(e, hit);
  else if (wasSlot)
    drawTitle(e, 0);
}

void viewerMouseDown(Engine& e, Point p, MouseButton button) {
  ViewerState& v = stateOf(e);
  if (!v.open || e.run.gameMode != kGallery) return;
  const bool left = button == MouseButton::Left;
  if (v.fullScreen) {
    if (left) {
      // A left click steps through the seen pictures and wraps, so with three, index 2 goes to 0.
      // Any other button returns to the page.
      v.fullIndex = (v.fullIndex + 1) % v.fullPictures.size();
      showFullPicture(e);
    } else {
      v.fullScreen = false;
      drawPage(e);
      viewerMouseMove(e, p);
    }
    return;
  }
  if (!left) return;
  const int hit = viewerHitTest(v, p);
  if (hit >= 1 && hit <= kViewSlots) return clickSlot(e, hit, left);
  if (v.block.type == kSongList) {
    if (hit == kHitNext) {
      // NEXT restarts the last song only when nothing is playing.
      if (v.playing == 0 && v.lastPlayed > 0) {
        e.setMusic(v.lastPlayed);
        v.playing = v.lastPlayed;
      }
    } else if (hit == kHitPrev || hit == kHitExit) {
      // The button shows its pressed picture for 100 ms before the music stops.
      showRect(e, v.third, hitRect(v, hit));
      e.host.sleep(kButtonHoldMs);
      e.setMusic(0);
      v.playing = 0;
      if (hit == kHitExit) leave(e);
    }
    return;
  }
  if (hit == kHitNext) {
    turnPage(e, +1);
  } else if (hit == kHitPrev) {
    turnPage(e, -1);
  } else if (hit == kHitExit) {
    leave(e);
    return;
  }
  // drawPage cleared the hovered entry, so this lights the button still under the pointer.
  if (hit) viewerMouseMove(e, p);
}

void ReturnFromReplay(Engine& e) {
  StopLoopSe(e.soundSystem());
  if (e.run.origin == kFromRecollection) return SceneEnded(e, true);
  ViewerState& v = stateOf(e);
  // Other origins, or a viewer closed meanwhile, just return to the story.
  if (e.run.origin != kFromGallery || !v.open) {
    e.run.origin = kFromStory;
    return;
  }
  returnToScreen(e, v.returnPoint, galleryScreen());
  e.vars.sys[sys::kFullScreenText] = 0;
  e.vars.sys[sys::kReturnCleared] = 0;
  e.vars.sys[sys::kWindowAllowed] = 0;
  e.setMusic(1);
  // States are worked out again because the replayed scene may have set flags.
  computeStates(e);
  drawPage(e);
  viewerMouseMove(e, e.host.cursorPos());
}

}  // namespace torvan
