// Every drawing surface the engine keeps, created once at start-up at the size its users
// expect (the sprite slots 200 x 600, the scene's surfaces 800 x 600, the window parts at
// theirs), except the spare copy of the screen, which exists only while a choice needs it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "base/surface.h"
#include "graphics/frame_clock.h"

namespace torvan {

// The sprite cache and the scene the script asked for: what the redraw builds from and
// what a save records (with the script's last sprite list and grb flag).
struct SceneLayers {
  static constexpr int kSlots = 5;
  static constexpr int kPositions = 5;

  // The name each cache slot was loaded under; "0" matches no sprite name.
  std::array<std::string, kSlots> slotNames{"0", "0", "0", "0", "0"};
  std::int32_t nextSlot = 0;
  std::int32_t spriteCount = 0;
  std::array<std::string, kPositions> positionNames;  // empty: no sprite there
  std::array<std::int32_t, kPositions> positionSlots{};
  std::string backgroundName;  // the last background picture name or colour code
};

// The interface pictures loaded once at start-up; a missing one stays empty.
struct SystemPictures {
  Surface sysSw;
  Surface sysSw2;
  Surface dyBase;
  Surface dyBaseHalf;  // dy_base's width and half its height, for the window parts
  Surface sysQbtn;
  Surface autoBar;
  Surface autoCr;
  Surface sysClickw;
  Surface sysEmpty;
};

struct Surfaces {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  // Why each exists at its size (the scene's are 800 x 600, 1.4 MB each, and cost that
  // only once drawn):
  // The sprite cache, five pictures of 200 x 600 (a standing figure's full height) with
  // their masks; a slot costs nothing until a sprite is loaded into it.
  std::array<Surface, 10> sprites;
  Surface background;  // the background picture as loaded, under the sprites
  Surface scene;       // background and sprites composed: what the window and tones start from
  Surface screen;      // the complete frame, message text included
  // The picture a transition starts from, held after it too: a choice, a prompt and the
  // close question keep the screen there while they draw over it.
  Surface previous;
  // The frames a blending transition or a screen effect builds before showing them (given
  // back when a blending transition ends); "partsload" may keep a second parts picture here.
  Surface work;
  // A copy of the screen while a choice window or the selection tree is up (their
  // highlighted rows): made when one opens and given back when it closes
  // (releaseClosedScreens), so it takes no memory between choices.
  Surface spare;
  Surface parts;                     // the parts picture of "partsload" and "ptset"
  std::array<Surface, 2> namePlate;  // 184 x 38, the speaker's plate and its mask
  // The message window's panel, 800 x 200: the scene's bottom rows under the tint. It
  // stays as built until the scene or the tint changes (the quick buttons are drawn over
  // the frame, not into it), so no clean copy of it is kept.
  std::array<Surface, 1> panel;
  // 800 x 34, the panel's tint and opacity: row 0 the tint, rows 1 to 33 the opacity (as
  // grey) of the panel's rows 0 to 31, which fade in, and of every row below them.
  Surface panelSource;
  Surface clickIcon;                   // 24 x 24
  std::array<Surface, 2> quickButton;  // 48 x 125
  // What the window shows right now. Transitions and the direct-drawing commands draw
  // here and present it, so partial drawing keeps whatever was on the screen before.
  Surface window;
  // How far a shake has moved the picture on the screen (scene pixels); 0, 0 in place.
  // Kept so that what the player sees can be told without a window.
  Point pictureOffset;

  SystemPictures system;
  SceneLayers layers;
  FrameClock frameClock;

  Surface& spritePicture(int slot) { return sprites[static_cast<std::size_t>(slot) * 2]; }
  Surface& spriteMask(int slot) { return sprites[static_cast<std::size_t>(slot) * 2 + 1]; }

  void create() {
    // Most of these are first drawn well after start-up (the sprite slots at the first
    // sprite, the work surfaces at the first transition that needs them), so their memory
    // is taken when they are drawn.
    for (Surface& s : sprites) s.resizeUntouched(200, kHeight);
    for (Surface* s : {&background, &scene, &screen, &previous, &work, &parts, &window})
      s->resizeUntouched(kWidth, kHeight);
    for (Surface& s : namePlate) s.resize(184, 38);
    for (Surface& s : panel) s.resizeUntouched(kWidth, 200);
    clickIcon.resize(24, 24);
    for (Surface& s : quickButton) s.resize(48, 125);
  }
};

}  // namespace torvan
