#include "core/sequence_input.h"

#include "core/engine.h"

namespace torvan {

bool sequenceTakesNoInput(const Engine& e) {
  // A sequence that lets itself be cut takes the click for that.
  if (e.run.cutAllowed) return false;
  return e.run.busy != 0 || e.run.gameMode == kEndingRoll || e.run.gameMode == kScreenEffect;
}

void keepStopForAfterSequence(Engine& e) {
  if (e.run.skipState != 0 || e.vars.sys[sys::kAutoSpeed] != 0) e.run.stopAfterSequence = true;
}

void stopKeptForAfterSequence(Engine& e) {
  if (!e.run.stopAfterSequence) return;
  e.run.stopAfterSequence = false;
  e.stopSkipAndAuto();
}

}  // namespace torvan
