#include "core/idle_rest.h"

#include "core/engine.h"
#include "core/main_loop.h"

namespace torvan {

bool IdleRest::afterPass(const Engine& e, std::int64_t start) {
  resting_ = e.idleMayRest();
  if (resting_) lastPass_ = start;
  return resting_;
}

void IdleRest::beforeCall(Engine& e, std::int64_t now) {
  if (!resting_) return;
  const std::int64_t passes = (now - lastPass_) / kIdlePassFloorMs;
  if (passes <= 0) return;
  e.idleRested(passes);
  lastPass_ += passes * kIdlePassFloorMs;
}

std::optional<std::int64_t> IdleRest::afterCall(Engine& e, std::int64_t now, bool stopped) {
  if (!resting_) return std::nullopt;
  if (stopped) {
    resting_ = false;
    return std::nullopt;
  }
  if (!e.idleMayRest()) {
    // The passes go on from the last one.
    resting_ = false;
    return lastPass_ + kIdlePassFloorMs;
  }
  // Passes that fell due during the call are not nested in it; they would have made one
  // pass right after it, in the state the call left.
  if (now - lastPass_ >= kIdlePassFloorMs) {
    e.idleRested(1);
    lastPass_ = now;
  }
  return std::nullopt;
}

}  // namespace torvan
