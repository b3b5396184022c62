#include "graphics/script_objects.h"

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"

namespace torvan {

namespace {

ScriptObject* usedSlot(Engine& e, int slot) {
  if (!validObjectSlot(slot)) return nullptr;
  ScriptObject& o = e.objects.table[static_cast<std::size_t>(slot)];
  return o.inUse ? &o : nullptr;
}

// The background at (x, y) of `from` into the work picture, the image blended over it
// through the mask. Parts of the object off `from` blend over what the work picture
// held before; they are never shown, since every copy out of it is clipped the same way.
void blendOver(ScriptObject& o, const Surface& from, int x, int y) {
  Surface& work = o.work;
  copyRect(work, 0, 0, from, x, y, work.width, work.height);
  const int half = work.height;
  const std::size_t groups = static_cast<std::size_t>(3 * work.width / 8);
  for (int r = 0; r < half; ++r)
    BlendMasked(work.row(r), o.picture.row(r), o.picture.row(half + r), work.row(r), groups);
}

void showWork(Engine& e, const ScriptObject& o, int x, int y) {
  const Rect r = copyRect(e.surfaces.window, x, y, o.work, 0, 0, o.work.width, o.work.height);
  if (r.w > 0) e.host.present(e.surfaces.window, r);
}

void frameWait(Engine& e, int wait) {
  if (wait > 0) FrameWait(e.host, e.surfaces.frameClock, wait);
}

}  // namespace

void LoadObject(Engine& e, int slot, std::string_view name) {
  if (!validObjectSlot(slot)) return;
  ScriptObject& o = e.objects.table[static_cast<std::size_t>(slot)];
  o.inUse = true;
  LoadScriptPicture(e, name, o.picture, kScenePictureLimit);
  e.archives.scratch.clear();
  if (o.work.width != o.picture.width || o.work.height != o.picture.height / 2)
    o.work.resize(o.picture.width, o.picture.height / 2);
}

void DeleteObject(Engine& e, int slot) {
  ScriptObject* o = usedSlot(e, slot);
  if (!o) return;
  *o = ScriptObject{};
}

void SetObject(Engine& e, int slot, int x, int y, int wait, bool fix) {
  FrameStart(e.host, e.surfaces.frameClock);
  if (ScriptObject* o = usedSlot(e, slot); o && !o->work.empty()) {
    blendOver(*o, e.surfaces.screen, x, y);
    showWork(e, *o, x, y);
    if (fix) copyRect(e.surfaces.screen, x, y, o->work, 0, 0, o->work.width, o->work.height);
  }
  frameWait(e, wait);
}

void EraseObject(Engine& e, int slot, int x, int y, int wait) {
  FrameStart(e.host, e.surfaces.frameClock);
  if (ScriptObject* o = usedSlot(e, slot); o && !o->work.empty()) {
    copyRect(o->work, 0, 0, e.surfaces.screen, x, y, o->work.width, o->work.height);
    showWork(e, *o, x, y);
  }
  frameWait(e, wait);
}

void MakeObjectBoard(Engine& e) {
  ScriptObjects& s = e.objects;
  if (!s.boardExists) {
    s.board.resize(Surfaces::kWidth, Surfaces::kHeight);
    s.boardExists = true;
  }
  FrameStart(e.host, e.surfaces.frameClock);
}

void EndObjectBoard(Engine& e) {
  e.objects.boardExists = false;
  e.objects.board = Surface{};
}

void ResetObjectBoard(Engine& e) {
  ScriptObjects& s = e.objects;
  if (!s.boardExists) return;
  FrameStart(e.host, e.surfaces.frameClock);
  copyRect(s.board, 0, 0, e.surfaces.screen, 0, 0, s.board.width, s.board.height);
}

void SetObjectOnBoard(Engine& e, int slot, int x, int y) {
  ScriptObjects& s = e.objects;
  ScriptObject* o = usedSlot(e, slot);
  if (!s.boardExists || !o || o->work.empty()) return;
  blendOver(*o, s.board, x, y);
  copyRect(s.board, x, y, o->work, 0, 0, o->work.width, o->work.height);
}

void ShowObjectBoard(Engine& e) {
  ScriptObjects& s = e.objects;
  if (!s.boardExists) return;
  const Rect r = copyRect(e.surfaces.window, 0, 0, s.board, 0, 0, s.board.width, s.board.height);
  if (r.w > 0) e.host.present(e.surfaces.window, r);
}

}  // namespace torvan
