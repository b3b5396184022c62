/*
 * Draws script objects from their slots. blendOver copies the background under an object into the
 * slot's work picture and blends the image over it through the mask. The result is then either
 * shown in the window (setObject, eraseObject) or copied into the board. The board is created by
 * makeObjectBoard, filled by resetObjectBoard and setObjectOnBoard, shown by showObjectBoard and
 * released by endObjectBoard. Board calls do nothing while no board exists. The timed calls start
 * the shared frame clock before drawing, so their wait covers the drawing as well.
 */
#include "graphics/script_objects.h"

#include "archive/archives.h"
#include "base/host.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

// Gives null for a slot out of range or not loaded, so each caller tests one pointer.
ScriptObject* usedSlot(ScriptObjects& objects, int slot) {
  if (!validObjectSlot(slot)) return nullptr;
  ScriptObject& o = objects.table[static_cast<std::size_t>(slot)];
  return o.inUse ? &o : nullptr;
}

// The background at (x, y) of `from` into the work picture, the image blended over it
// through the mask. Parts of the object off `from` blend over what the work picture
// held before; they are never shown, since every copy out of it is clipped the same way.
void blendOver(ScriptObject& o, const Surface& from, int x, int y) {
  Surface& work = o.work;
  copyRect(work, 0, 0, from, x, y, work.width, work.height);
  // Image row r pairs with mask row half + r. A 64 x 128 picture gives a 64 x 64 work picture with
  // its mask in rows 64..127.
  const int half = work.height;
  // For width 50 the row has 150 bytes: 18 groups blend 144 of them and the last 6 keep the
  // background.
  const std::size_t groups = static_cast<std::size_t>(3 * work.width / 8);
  for (int r = 0; r < half; ++r)
    BlendMasked(work.row(r), o.picture.row(r), o.picture.row(half + r), work.row(r), groups);
}

void showWork(Host& host, Surfaces& surfaces, const ScriptObject& o, int x, int y) {
  // copyRect gives back the clipped rectangle; an object wholly off the window gives width 0 and
  // nothing is presented.
  const Rect r = copyRect(surfaces.window, x, y, o.work, 0, 0, o.work.width, o.work.height);
  if (r.w > 0) host.present(surfaces.window, r);
}

void frameWait(Host& host, Surfaces& surfaces, int wait) {
  if (wait > 0) FrameWait(host, surfaces.frameClock, wait);
}

}  // namespace

void loadObject(ScriptObjects& objects, Archives& archives, int slot, std::string_view name) {
  if (!validObjectSlot(slot)) return;
  ScriptObject& o = objects.table[static_cast<std::size_t>(slot)];
  o.inUse = true;
  loadScriptPicture(archives, name, o.picture, kScenePictureLimit);
  archives.scratch.clear();
  // The work picture is resized only when the object's size changes, so reloading a picture of the
  // same size keeps it.
  if (o.work.width != o.picture.width || o.work.height != o.picture.height / 2)
    o.work.resize(o.picture.width, o.picture.height / 2);
}

void deleteObject(ScriptObjects& objects, int slot) {
  ScriptObject* o = usedSlot(objects, slot);
  if (!o) return;
  *o = ScriptObject{};
}

void setObject(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x, int y,
               int wait, bool fix) {
  // Starting the clock first makes `wait` count from before the drawing.
  FrameStart(host, surfaces.frameClock);
  if (ScriptObject* o = usedSlot(objects, slot); o && !o->work.empty()) {
    blendOver(*o, surfaces.screen, x, y);
    showWork(host, surfaces, *o, x, y);
    // Fixing writes the blended result into the screen surface, so a later erase at this place
    // shows the object instead of removing it.
    if (fix) copyRect(surfaces.screen, x, y, o->work, 0, 0, o->work.width, o->work.height);
  }
  frameWait(host, surfaces, wait);
}

void eraseObject(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x, int y,
                 int wait) {
  FrameStart(host, surfaces.frameClock);
  if (ScriptObject* o = usedSlot(objects, slot); o && !o->work.empty()) {
    // The background goes into work and is shown. The next setObject blends again from the screen
    // surface, so nothing is lost.
    copyRect(o->work, 0, 0, surfaces.screen, x, y, o->work.width, o->work.height);
    showWork(host, surfaces, *o, x, y);
  }
  frameWait(host, surfaces, wait);
}

void makeObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces) {
  ScriptObjects& s = objects;
  // A second make keeps the existing board and its content.
  if (!s.boardExists) {
    s.board.resize(Surfaces::kWidth, Surfaces::kHeight);
    s.boardExists = true;
  }
  FrameStart(host, surfaces.frameClock);
}

void endObjectBoard(ScriptObjects& objects) {
  objects.boardExists = false;
  // Assigning an empty surface gives the 800 x 600 board's memory back.
  objects.board = Surface{};
}

void resetObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces) {
  ScriptObjects& s = objects;
  if (!s.boardExists) return;
  FrameStart(host, surfaces.frameClock);
  copyRect(s.board, 0, 0, surfaces.screen, 0, 0, s.board.width, s.board.height);
}

void setObjectOnBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces, int slot, int x,
                      int y) {
  ScriptObjects& s = objects;
  ScriptObject* o = usedSlot(objects, slot);
  if (!s.boardExists || !o || o->work.empty()) return;
  // The blend reads from the board and is written back to it, so objects on the board stack in the
  // order they are set.
  blendOver(*o, s.board, x, y);
  copyRect(s.board, x, y, o->work, 0, 0, o->work.width, o->work.height);
}

void showObjectBoard(Host& host, ScriptObjects& objects, Surfaces& surfaces) {
  ScriptObjects& s = objects;
  if (!s.boardExists) return;
  const Rect r = copyRect(surfaces.window, 0, 0, s.board, 0, 0, s.board.width, s.board.height);
  if (r.w > 0) host.present(surfaces.window, r);
}

}  // namespace torvan
