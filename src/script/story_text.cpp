/*
 * Connects the engine to the text floor. The message face and the panel tint are built from the
 * player's settings, and closing, hiding and restoring the window update the run state and the
 * tool strip. Page commits carry the scene string and two SYS values. RunStateFade lends the run
 * state to a held fade: begin saves busy and cutAllowed and marks the story busy, cutShort reports
 * a click or a quit, and end restores both values.
 */
#include "script/story_text.h"

#include "core/engine.h"
#include "script/story_translation.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace torvan {

namespace {

GlyphFace messageFace(const Settings& s) {
  return GlyphFace{s.fontName, s.fontSize, s.fontBold != 0};
}

// The story waits while the fade runs: a click only raises the cut request.
class RunStateFade : public HeldFade {
 public:
  explicit RunStateFade(RunState& run) : run_(run) {}
  void begin() override {
    busy_ = run_.busy;
    cutAllowed_ = run_.cutAllowed;
    run_.busy = 1;
    run_.cutAllowed = 1;
    run_.cutRequest = 0;
  }
  bool cutShort() override { return run_.cutRequest != 0 || run_.quit; }
  void end() override {
    run_.cutRequest = 0;
    run_.busy = busy_;
    run_.cutAllowed = cutAllowed_;
  }

 private:
  RunState& run_;
  std::int32_t busy_ = 0;
  std::uint8_t cutAllowed_ = 0;
};

}  // namespace

void RebuildGlyphCache(Engine& e) {
  RebuildGlyphCache(e.glyphs, messageFace(e.settings));
  followGridFace(e);
}

void openGlyphFont(Engine& e) {
  openGlyphFont(e.glyphs, messageFace(e.settings));
  followGridFace(e);
}

void BuildPanelSource(Engine& e) {
  const Settings& s = e.settings;
  // An opaque-window setting forces alpha 255, so TXBG_A is ignored.
  BuildPanelSource(e.surfaces.panelSource, e.messageWindow,
                   PanelTint{s.txbgR, s.txbgG, s.txbgB, s.opaqueWindow ? 255 : s.txbgA});
}

void CloseWindow(Engine& e) {
  RunStateFade fade(e.run);
  // While skipping, no fade object is passed, so the close does not hold the story.
  CloseWindow(e.text(), e.run.skipState == 0 ? &fade : nullptr);
}

void HideWindow(Engine& e) {
  // With S028 at 0 the call does nothing, and the game mode stays unchanged.
  if (e.vars.sys[sys::kWindowAllowed] == 0) return;
  HideWindow(e.text());
  e.run.gameMode = kWindowHidden;
  e.applyToolStrip();
}

void RestoreWindow(Engine& e) {
  RestoreWindow(e.text());
  e.run.gameMode = kStory;
  e.applyToolStrip();
}

void DrawClickWaitIcon(Engine& e) {
  if (e.run.skipState != 0) return;
  DrawClickWaitIcon(e.text());
}

std::string scenePictureString(const Engine& e) {
  return e.surfaces.layers.backgroundName + "," + fieldString(e.script.sprites);
}

void CommitPage(Engine& e) {
  const std::string picture = scenePictureString(e);
  CommitPage(e.history, e.page,
             CommittedScene{picture, e.vars.sys[sys::kPageHistoryValue],
                            e.vars.sys[sys::kFullScreenText]});
}

}  // namespace torvan
