/*
 * Runs a yes/no prompt as a darkened band over the back buffer. ShowPrompt saves the rows it
 * covers, builds the darkened question band, pushes the prompt screen and installs an overlay so
 * repaints redraw the band. PromptHover relights the answers as the pointer moves. ClosePrompt
 * restores the saved rows, clears the prompt state and only then runs the chosen action, of which
 * returnToTitle is one.
 */
#include "modes/prompt.h"

#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/present.h"
#include "modes/extra_screens.h"
#include "modes/screens.h"
#include "save/slots.h"
#include "script/interpreter.h"
#include "script/story_frame.h"
#include "script/story_text.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"

namespace torvan {

namespace {

constexpr int kTextPx = 32;  // 24 points at 96 dots per inch
constexpr int kQuestionTop = 12;
constexpr Point kYes{300, 44};  // in the band
constexpr Point kNo{390, 44};
constexpr Rgb kLit{255, 255, 0};
constexpr Rgb kUnlit{128, 128, 128};
constexpr Rgb kWhite{255, 255, 255};
constexpr int kEdgeRows = 16;
constexpr int kInnerLevel = 63;

void drawAnswers(Engine& e) {
  PromptState& p = e.prompt;
  // Each redraw starts from the plain band so the previous answer colours leave no trace.
  p.band = p.plain;
  const bool yes = p.answer == 1;
  drawShownText(e.glyphs, e.translation, p.band, kYes.x, kYes.y, systemText(e.translation, "はい"),
                kTextPx, yes ? kLit : kUnlit);
  drawShownText(e.glyphs, e.translation, p.band, kNo.x, kNo.y, systemText(e.translation, "いいえ"),
                kTextPx, yes ? kUnlit : kLit);
}

void drawBand(Engine& e, Surface& back) {
  const Surface& band = e.prompt.band;
  copyRect(back, 0, kPromptTop, band, 0, 0, band.width, band.height);
}

void showBand(Engine& e) {
  drawBand(e, e.surfaces.screen);
  presentArea(e.host, e.surfaces, 0, kPromptTop, Surfaces::kWidth, kPromptRows);
}

void lockToolStrip(Engine& e, bool on) {
  e.run.barLock = on;
  e.applyToolStrip();
}

}  // namespace

void darkenPromptBand(Surface& band) {
  for (int y = 0; y < band.height && y < kPromptRows; ++y) {
    const int fromEdge = std::min(y, kPromptRows - 1 - y);
    // Row 5 from an edge keeps 255 - 60 = 195/256; row 15 keeps 75/256; the rows inside keep
    // 63/256.
    const int f = fromEdge < kEdgeRows ? 255 - 12 * fromEdge : kInnerLevel;
    std::uint8_t* row = band.row(y);
    for (int i = 0; i < band.width * 3; ++i) row[i] = std::uint8_t((row[i] * f) >> 8);
  }
}

void ShowPrompt(Engine& e, std::string_view question, std::int32_t code) {
  PromptState& p = e.prompt;
  p.saved.resize(Surfaces::kWidth, kPromptRows);
  copyRect(p.saved, 0, 0, e.surfaces.screen, 0, kPromptTop, Surfaces::kWidth, kPromptRows);
  p.plain = p.saved;
  lockToolStrip(e, true);
  darkenPromptBand(p.plain);
  const ShownText text = systemText(e.translation, question);
  const int width = measureShownText(e.glyphs, e.translation, text, kTextPx);
  drawShownText(e.glyphs, e.translation, p.plain, (Surfaces::kWidth - width) / 2, kQuestionTop,
                text, kTextPx, kWhite);
  p.answer = 0;
  // Setting the code is what lets PromptHover and ClosePrompt act; kPromptNone makes both return
  // at once.
  e.run.promptCode = code;
  e.screens.push(e, promptScreen());
  drawAnswers(e);
  // Installed before showBand, so any repaint from here on keeps the band on top.
  setOverlay(e, Overlay::Prompt, drawBand);
  showBand(e);
}

void PromptHover(Engine& e, Point at) {
  if (e.run.promptCode == kPromptNone) return;
  // The box is the band-local "はい" area offset by kPromptTop: rows 44..73 of the band become
  // 194..223 on screen.
  const std::int32_t answer = (at.x >= 300 && at.x < 370 && at.y > 193 && at.y < 224) ? 1 : 0;
  if (answer == e.prompt.answer) return;
  e.prompt.answer = answer;
  drawAnswers(e);
  showBand(e);
}

void ClosePrompt(Engine& e, MouseButton button) {
  const std::int32_t code = e.run.promptCode;
  if (code == kPromptNone) return;
  PromptState& p = e.prompt;
  // The overlay goes first, so a repaint cannot draw the band back over the restored rows.
  setOverlay(e, Overlay::Prompt, nullptr);
  copyRect(e.surfaces.screen, 0, kPromptTop, p.saved, 0, 0, p.saved.width, p.saved.height);
  presentArea(e.host, e.surfaces, 0, kPromptTop, Surfaces::kWidth, kPromptRows);
  // Read before the reset below, which clears the answer.
  const bool act = button == MouseButton::Left && p.answer == 1;
  p = PromptState{};
  lockToolStrip(e, false);
  // Closed before the action runs: a load shows a notice that handles input, and a
  // press then must not reach a prompt that is already gone.
  e.run.promptCode = kPromptNone;
  e.screens.pop(e, promptScreen());
  if (!act) return;
  switch (code) {
    case kPromptQuickLoad:
      quickLoad(e);
      break;
    case kPromptReturnTitle:
      returnToTitle(e);
      break;
    default:
      break;
  }
}

void returnToTitle(Engine& e) {
  auto& sys = e.vars.sys;
  sys[sys::kReturnCleared] = 0;
  e.setMusic(0);
  sys[sys::kChoiceRecording] = 1;
  sys[sys::kRecordedChoices] = sys[sys::kReplayPosition];
  // Out of a replayed scene the title is the story again: its end must not lead back
  // into the screen the scene came from.
  e.extras.menu = ReplayMenu{};
  e.run.origin = kFromStory;
  e.extras.recollection.open = false;
  e.extras.viewer.open = false;
  Surfaces& s = e.surfaces;
  // In choice state 1 the screen is put back from the previous surface before the window closes.
  if (e.run.choiceState == 1) {
    s.screen = s.previous;
    showSurface(e.host, e.surfaces, s.screen);
  }
  CloseWindow(e);
  // The waits of the scene that was left have nothing to do with the title.
  e.run.sleepTicks = 0;
  e.run.waitTicks = 0;
  e.run.voiceWait = false;
  // Depth 0 empties the call stack, so the title runs as the main scenario.
  e.script.depth = 0;
  e.script.setCurrentName(kTitleScenario);
  LoadScenario(e, kTitleScenario, ScenarioTarget::Story);
  e.run.choiceState = 0;
  e.run.waitMode = 0;
  e.run.gameMode = kStory;
  releaseClosedScreens(e);
}

}  // namespace torvan
