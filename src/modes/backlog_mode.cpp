/*
 * Puts the backlog viewer up as a game mode and takes it down again. Opening refuses while the
 * script's window flag is zero; otherwise it plays the cue, loads the viewer's bar, thumb and
 * voice-mark pictures, opens the view, switches the mode and draws. A right click closes; a left
 * click goes to the text layer's handler, and a non-empty name it returns is played as a cue.
 */
#include "modes/backlog_mode.h"

#include "core/engine.h"
#include "graphics/picture_files.h"
#include "sound/sound_system.h"
#include "text/backlog.h"

namespace torvan {

namespace {

// In or out of the backlog's screen mode; the tool strip is off while the viewer is open.
void setScreenMode(Engine& e, bool open) {
  e.run.backlogOpen = open;
  e.run.gameMode = open ? kBacklog : kStory;
  e.applyToolStrip();
}

}  // namespace

bool OpenBacklog(Engine& e) {
  if (e.vars.sys[sys::kWindowAllowed] == 0) return false;
  PlaySoundCue(e.soundSystem(), "SSE09");
  BacklogViewer& v = e.backlog;
  loadNamedPicture(e.archives, "sys_bl_bar", v.bar);
  loadNamedPicture(e.archives, "sys_bl_cur", v.thumb);
  loadNamedPicture(e.archives, "sys_blVR", v.voiceMark);
  loadNamedPicture(e.archives, "sys_blVR2", v.voiceMarkHovered);
  openBacklogView(e.text());
  setScreenMode(e, true);
  DrawBacklog(e.text());
  return true;
}

void BacklogMouseDown(Engine& e, Point p, bool rightButton) {
  if (rightButton) {
    CloseBacklog(e);
    return;
  }
  const std::string voice = BacklogMouseDown(e.text(), p);
  if (!voice.empty()) PlaySoundCue(e.soundSystem(), voice);
}

void CloseBacklog(Engine& e) {
  closeBacklogView(e.text());
  setScreenMode(e, false);
}

}  // namespace torvan
