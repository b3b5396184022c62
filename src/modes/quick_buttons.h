// The quick buttons: a column of picture buttons at the right end of the message window
// (skip, auto, quick save, quick load, backlog), and in their place the auto-speed bar
// while auto-play runs. They exist only in window-style text, in the story, while the
// window is shown and the player has not hidden them ("ボタン表示", S053 = 1 hides).
//
// Panel: 48 x 125 at (750, 440) of the scene, over the clean message-window panel.
// "sys_qbtn" holds each button in a 48-pixel column: rows 0..17 its mask, 18..35 its
// normal look, 36..53 its lit look. S060..S067 hold one state per slot: 1 or 2 lit,
// bit 3 (8) hidden, anything else normal.
//
//   slot  code  y in panel  sheet x  action
//   0     1     25          96       message skip on/off
//   1     2     50          48       auto-play on/off
//   3     4     75          144      quick save
//   4     5     100         192      quick load (asks first)
//   5     6     0           0        backlog
//
// The panel is an overlay of the frame: every composed frame draws it. Changes of the
// skip, auto or button states between frames are caught by updateQuickButtons, which
// the main loop calls on every pass.
#pragma once

#include <array>
#include <cstdint>

#include "base/geometry.h"
#include "base/surface.h"

namespace torvan {

class Engine;

inline constexpr Point kQuickPanelAt{750, 440};
inline constexpr int kQuickPanelWidth = 48;
inline constexpr int kQuickPanelHeight = 125;

enum QuickAction : std::int32_t {
  kQuickNone = 0,
  kQuickSkip = 1,
  kQuickAuto = 2,
  kQuickSaveButton = 4,
  kQuickLoadButton = 5,
  kQuickBacklog = 6,
};

struct QuickButtonState {
  std::int32_t hovered = kQuickNone;
  // What the panel on the back buffer was last drawn from; a pass that finds the engine
  // state different draws it again.
  std::array<std::int32_t, 12> drawnFrom{};
  bool drawn = false;
};

// Sets the overlay that draws the panel into every composed frame.
void installQuickButtons(Engine& e);
// Draws the panel onto the back buffer as the engine state asks (nothing where the
// buttons do not exist) and presents it when asked.
void redrawQuickButtons(Engine& e, bool present);
// Redraws and presents the panel when anything it is drawn from changed since.
void updateQuickButtons(Engine& e);

// The action code of the button under p (scene coordinates) that can be hit now, or 0.
std::int32_t quickButtonAt(const Engine& e, Point p);
// Pointer moved: the button under it is lit.
void quickButtonsHover(Engine& e, Point p);
// A left press with no choice shown: runs the action of the button under p. Returns
// whether a button took the press.
bool quickButtonsPress(Engine& e, Point p);
// Button released: the pressed look of quick save, quick load and backlog goes.
void quickButtonsRelease(Engine& e);

}  // namespace torvan
