#include "modes/panic_screen.h"

#include "base/log.h"
#include "core/engine.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "sound/sound_system.h"

namespace torvan {

void OpenPanic(Engine& e) {
  PanicScreen& p = e.panic;
  if (p.up) return;
  Surface& back = e.surfaces.screen;
  p.savedScreen = back;
  Surface picture;
  if (Status s = loadScreenBitmap(e.gamePath("panic.bmp"), picture); s) {
    back = std::move(picture);
  } else {
    // Whatever is wrong with the picture, the game still goes away and falls silent.
    warn(s.error().text() + "; the panic screen stays black");
    back.fill(0, 0, 0);
  }
  p.up = true;
  ++e.run.busy;
  e.applyToolStrip();
  showSurface(e.host, e.surfaces, back);
  StopVoice(e.soundSystem());
  p.music = e.vars.sys[sys::kMusicRequested];
  e.setMusic(0);
  // A looping effect would go on sounding over the still picture.
  p.loopSe = e.sound.loopSe;
  if (!p.loopSe.empty()) StopLoopSe(e.soundSystem());
}

void ClosePanic(Engine& e) {
  PanicScreen& p = e.panic;
  if (!p.up) return;
  e.surfaces.screen = std::move(p.savedScreen);
  p.savedScreen = Surface{};
  showSurface(e.host, e.surfaces, e.surfaces.screen);
  p.up = false;
  if (e.run.busy > 0) --e.run.busy;
  e.setMusic(p.music);
  if (!p.loopSe.empty()) PlaySound(e.soundSystem(), p.loopSe);
  p.loopSe.clear();
  e.applyToolStrip();
}

}  // namespace torvan
