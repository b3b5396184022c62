// Commands handed to the scene layers: backgrounds, sprites, parts, screen effects and
// scrolls (movies and script objects have files of their own). The interpreter's side
// of them (argument cutting, the remembered commands, the cut request of "gra ", skip
// gating) is here; the drawing happens in the scene layers and effect players.
#include <algorithm>
#include <array>

#include "core/engine.h"
#include "graphics/effect_sequence.h"
#include "graphics/picture_scroll.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "script/scene_changes.h"
#include "script/story_frame.h"

namespace torvan {

namespace {

bool effectsCut(const Engine& e) {
  return e.run.skipState != 0 && e.settings.efxCut != 0;
}

}  // namespace

std::string_view trimmed(std::string_view a) {
  a = a.substr(0, std::min(a.find('\0'), a.size()));
  const std::size_t first = a.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return a.substr(first, a.find_last_not_of(" \t\r") - first + 1);
}

void cmdGra(Engine& e, CommandCall& c) {
  e.script.lastWasGrb = false;
  if (const auto transition = SetBackground(e, c.argument, false)) Redraw(e, *transition);
  // A close during an earlier sequence (a movie, an effect) may have had its request
  // cleared by the sequences since; it is asked all the same.
  const std::int32_t request = e.run.closeDeferred ? 2 : e.run.cutRequest;
  e.run.cutRequest = 0;
  e.run.closeDeferred = false;
  if (request == 0) return;
  c.after = After::Yield;
  if (request != 2) return;
  // A close was asked for while a sequence ran: ask now.
  e.run.interpreterEnabled = 0;
  e.surfaces.previous = e.surfaces.screen;
  if (e.showMessage("確認", "ゲームを終了しますか？", MessageIcon::Question,
                    MessageButtons::OkCancel) == MessageAnswer::Ok)
    e.run.quit = true;
  e.surfaces.screen = e.surfaces.previous;
  e.paint();
  e.run.interpreterEnabled = 1;
}

void cmdGrb(Engine& e, CommandCall& c) {
  e.script.lastWasGrb = true;
  SetBackground(e, c.argument, true);
}

void cmdClrb(Engine& e, CommandCall& c) {
  Redraw(e, ClearSprites(e, c.argument));
}

void cmdSpr(Engine& e, CommandCall& c) {
  setField(e.script.sprites, c.argument);
  Redraw(e, SetSprites(e.surfaces, e.archives, c.argument));
}

void cmdPtset(Engine& e, CommandCall& c) {
  std::array<std::int32_t, 6> v{};
  std::string_view rest = c.argument;
  for (std::int32_t& n : v) {
    const std::size_t comma = rest.find(',');
    n = Evaluate(e, rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  partsSet(e.host, e.surfaces, v[0], v[1], v[2], v[3], v[4], v[5]);
}

void cmdPartsload(Engine& e, CommandCall& c) {
  partsLoad(e, c.argument);
}

void cmdDirect(Engine& e, CommandCall& c) {
  DirectDraw(e, c.argument);
}

void cmdFix(Engine& e, CommandCall&) {
  // What the window shows, direct drawing included, becomes the scene.
  e.surfaces.scene = e.surfaces.window;
  e.vars.sys[23] = 0;
  e.surfaces.screen = e.surfaces.scene;
}

void cmdUpdate(Engine& e, CommandCall&) {
  ComposeScreen(e);
  showSurface(e.host, e.surfaces, e.surfaces.screen);
}

void cmdEffect(Engine& e, CommandCall& c) {
  if (effectsCut(e)) return;
  const std::string_view name = trimmed(c.argument);
  if (!LoadScenario(e, "effect", ScenarioTarget::Auxiliary)) {
    scriptWarning(e, "effect: no data scenario \"effect\"");
    return;
  }
  PlayEffect(e.host, e.surfaces, e.run, auxiliaryData(e), name);
}

void cmdScroll(Engine& e, CommandCall& c) {
  const std::string_view a = trimmed(c.argument);
  const std::size_t comma = std::min(a.find(','), a.size());
  const std::array<int, 3> v =
      parseNumberList<3>(a.substr(std::min(comma + 1, a.size())), {0, 0, 0});
  ScrollPicture(e, trimmed(a.substr(0, comma)), v[0], v[1], v[2]);
}

}  // namespace torvan
