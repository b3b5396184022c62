// The rest a host's loop takes while the engine waits for the player or the timer: no
// idle pass runs and the process sleeps until an event comes, instead of waking every
// 30 ms for a pass with nothing to do. The passes that would have run are still handed
// to the engine (its random sequence depends on how long the player took), counted on
// the host's clock at the next engine call. The desktop and the browser host both pace
// their loops with this one object.
#pragma once

#include <cstdint>
#include <optional>

namespace torvan {

class Engine;

class IdleRest {
 public:
  bool resting() const { return resting_; }
  void stop() { resting_ = false; }

  // After an idle pass that started at `start`: rests when the engine may. True when it
  // rests (the host then schedules no pass).
  bool afterPass(const Engine& e, std::int64_t start);
  // Before an outer engine call: the whole passes that fell due while resting.
  void beforeCall(Engine& e, std::int64_t now);
  // After an outer engine call. When the call ended the rest, the host time the next
  // pass is due (at once when one fell due during the call); nothing while the rest
  // goes on or when `stopped` (the loop or the engine has ended).
  std::optional<std::int64_t> afterCall(Engine& e, std::int64_t now, bool stopped);

 private:
  bool resting_ = false;
  std::int64_t lastPass_ = 0;  // host time of the last pass, run or accounted for
};

}  // namespace torvan
