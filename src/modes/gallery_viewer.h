// The gallery viewer: paged screens of up to 40 thumbnail slots defined by a block of
// the data scenario "view". TYPE 0 opens the full-screen pictures the player has seen,
// TYPE 1 replays scenes whose EVR flag is set (origin 1, back here when they end), TYPES
// 2 and 3 are music rooms. Opened by "viewer"; GameMode 6 while it shows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/input.h"
#include "base/surface.h"
#include "modes/replay.h"
#include "modes/view_data.h"

namespace torvan {

class Engine;

// Hit codes: 1..40 a slot, then the three buttons.
inline constexpr int kHitNext = 41, kHitPrev = 42, kHitExit = 43;
// The scene gallery writes the hovered scene's title across this strip, centred on
// x 584, wherever the page puts its thumbnails: a page keeps them clear of it.
inline constexpr Rect kSceneTitleStrip{454, 40, 247, 21};

struct ViewerState {
  bool open = false;
  std::string name;  // the block
  ViewBlock block;
  int page = 0;
  // Per page and slot: 0 empty, 1 nothing unlocked, 2 partly, 3 fully.
  std::vector<std::array<int, kViewSlots>> states;
  int total = 0, seen = 0;  // TYPE 0: pictures of the block and those seen
  // Highlight levels of the slots (0..39) and of NEXT, PREV and EXIT (40..42).
  std::array<int, kViewSlots + 3> levels{};
  int hovered = 0;  // hit code under the pointer
  int playing = 0;  // music number playing, 0 none
  int lastPlayed = 0;
  std::int64_t frame = 0;

  // TYPE 0: a slot's seen pictures shown full screen, one a click.
  bool fullScreen = false;
  std::vector<std::string> fullPictures;
  std::size_t fullIndex = 0;

  ReturnPoint returnPoint;
  Surface first, second, third;  // the page's pictures: shown, highlighted, all unlocked
  Surface shown;                 // the page as drawn, thumbnails and percentage included
  Surface plate, digits;         // the PLATE picture and "sys_vwnum"

  // Closes the viewer's state and gives back its pictures: on leaving, or once the story
  // has left the screen behind.
  void releasePictures();
};

// "viewer" name: the block `name` of "view". Without such a block the story goes on.
void OpenViewer(Engine& e, std::string_view name);
// One idle pass while the viewer shows: highlights fade, a playing song pulses.
void viewerStep(Engine& e);
void viewerMouseMove(Engine& e, Point p);
void viewerMouseDown(Engine& e, Point p, MouseButton button);
// A replayed scene is over ("end", "exit", "回想モード終了"): back to the gallery, or to
// the recollection screen when the scene was started there.
void ReturnFromReplay(Engine& e);
// The hit code at p: a slot that can be opened, then NEXT, PREV, EXIT; 0 for nothing.
int viewerHitTest(const ViewerState& v, Point p);

}  // namespace torvan
