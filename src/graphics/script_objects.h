// Script objects: small masked pictures in 32 numbered slots that scripts put on the
// screen ("obj_set", "obj_fix"), take off again ("obj_era") or build up on an off-screen
// board that is shown whole ("obj_b_..."). An object's picture holds its image in the
// top half and its mask in the bottom half; a slot also keeps a work picture of the
// object's size, where the background and the image are blended.
//
// The blend covers floor(3 x width / 8) groups of 8 bytes of each row, the rest of the
// row keeps the background, as the masked blend everywhere does. Objects are not part of
// saved games; the slots are free and the board is gone at start-up.
#pragma once

#include <array>
#include <string_view>

#include "base/surface.h"

namespace torvan {

struct Archives;
class Host;
struct Surfaces;

struct ScriptObject {
  bool inUse = false;
  Surface picture;  // image over mask: twice as high as the object
  Surface work;     // the object's size
};

struct ScriptObjects {
  static constexpr int kSlots = 32;
  std::array<ScriptObject, kSlots> table;  // "slots" is a word Qt takes
  bool boardExists = false;
  Surface board;  // 800 x 600 while it exists
};

// True for 0 .. 31; the operations below do nothing for other slots.
inline bool validObjectSlot(int slot) {
  return slot >= 0 && slot < ScriptObjects::kSlots;
}

// Takes the slot (if free) and loads the picture into it. A picture that cannot be
// loaded leaves the slot's old picture; the slot stays taken either way.
void loadObject(ScriptObjects& objects, Archives& archives, int slot, std::string_view name);
void deleteObject(ScriptObjects& objects, int slot);
// Blends the object over the screen surface at (x, y) and shows it; with `fix` the
// result also goes into the screen surface. With wait > 0 the whole operation takes
// that many milliseconds from its start (a frame of a moving object).
void setObject(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x, int y,
               int wait, bool fix);
// Shows the screen surface at the object's place (the frame without the object).
void eraseObject(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x, int y,
                 int wait);

void makeObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces);
void endObjectBoard(ScriptObjects& objects);
// The board becomes a copy of the screen surface.
void resetObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces);
// Blends the object into the board at (x, y); nothing is shown.
void setObjectOnBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x,
                      int y);
// Shows the whole board.
void showObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces);

}  // namespace torvan
