#include "modes/replay.h"

#include "core/engine.h"
#include "modes/gallery_viewer.h"
#include "modes/recollection.h"
#include "script/interpreter.h"

namespace torvan {

void saveReturnPoint(Engine& e, ReturnPoint& rp) {
  const ScriptState& s = e.script;
  rp.saved = true;
  rp.scenario = fieldString(s.loadedName);
  rp.current = s.currentName();
  rp.pc = s.pc;
  rp.depth = s.depth;
  // The frames' return offsets are kept as well as their names: a scene that calls
  // overwrites the bottom of the stack.
  rp.stack = s.stack;
  rp.flg = e.vars.flg;
  rp.t = e.vars.t;
  rp.val = e.vars.val;
  rp.sys = e.vars.sys;
  rp.strings = e.vars.strings;
}

void restoreStoryVariables(Engine& e, const ReturnPoint& rp) {
  if (!rp.saved) return;
  e.vars.flg = rp.flg;
  e.vars.t = rp.t;
  e.vars.val = rp.val;
  e.vars.sys = rp.sys;
  e.vars.strings = rp.strings;
}

void restoreReturnPoint(Engine& e, const ReturnPoint& rp) {
  if (!rp.saved) return;
  ScriptState& s = e.script;
  restoreStoryVariables(e, rp);
  if (!LoadScenario(e, rp.scenario, ScenarioTarget::Story)) {
    // The scenario was running a moment ago; without it the story stands at the end.
    s.pc = s.size;
    return;
  }
  s.setCurrentName(rp.current);
  s.pc = std::min(rp.pc, s.size);
  s.depth = rp.depth;
  s.stack = rp.stack;
  s.nextLine = true;
}

bool startReplay(Engine& e, std::string_view scenario, std::int32_t origin, const ReturnPoint& rp) {
  // Every scene starts from the story as it was when the screen was entered, not from
  // what the previous scene of a playlist left behind.
  restoreStoryVariables(e, rp);
  if (!LoadScenario(e, scenario, ScenarioTarget::Story)) return false;
  ScriptState& s = e.script;
  e.run.gameMode = kStory;
  e.run.origin = origin;
  s.depth = 0;
  s.setCurrentName(scenario);
  ResetPageState(e);
  e.run.sleepTicks = 0;
  e.run.voiceWait = false;
  e.page.clearGrid();
  e.page.windowShown = false;
  return true;
}

void returnToScreen(Engine& e, const ReturnPoint& rp, Screen& screen) {
  e.run.origin = kFromStory;
  ResetPageState(e);
  e.run.sleepTicks = 0;
  e.run.voiceWait = false;
  restoreReturnPoint(e, rp);
  e.page.clearGrid();
  e.page.windowShown = false;
  e.screens.push(e, screen);
  e.extras.menu = ReplayMenu{};
}

void endReplay(Engine& e) {
  ReturnFromReplay(e);
}

}  // namespace torvan
