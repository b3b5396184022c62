/*
 * Turns one touch's events into a single gesture through a small state machine. begin records
 * where the first finger came down and whether more than one is down, update follows the first
 * finger and marks the touch as moved once a finger strays past kTapSlop, and end picks the
 * gesture from the state reached and the time held. longPressDue and the ring methods read that
 * same state between events.
 */
#include "base/touch_reader.h"

#include <algorithm>
#include <cmath>

namespace torvan {

namespace {

bool beyond(TouchPos a, TouchPos b, double distance) {
  return std::hypot(a.x - b.x, a.y - b.y) > distance;
}

}  // namespace

void TouchReader::begin(std::span<const TouchFinger> fingers, std::int64_t now) {
  reset();
  if (fingers.empty()) return;
  start_ = last_ = fingers.front().at;
  state_ = fingers.size() > 1 ? State::TwoFingers : State::Pressed;
  since_ = now;
}

void TouchReader::update(std::span<const TouchFinger> fingers) {
  if (state_ == State::Idle || state_ == State::LongDone) return;
  // Moved is kept even when a second finger lands, so a drag stays a drag.
  if (fingers.size() > 1 && state_ != State::Moved) {
    state_ = State::TwoFingers;
  } else if (!fingers.empty()) {
    last_ = fingers.front().at;
    if (state_ == State::Pressed && beyond(start_, last_, kTapSlop)) state_ = State::Moved;
  }
  for (const TouchFinger& f : fingers)
    if (state_ == State::TwoFingers && beyond(f.pressedAt, f.at, kTapSlop)) state_ = State::Moved;
}

TouchOutcome TouchReader::end(std::span<const TouchFinger> fingers, std::int64_t now) {
  if (!fingers.empty()) last_ = fingers.front().at;
  const State was = state_;
  const bool quick = now - since_ < kLongPressMs;
  reset();
  // start_ and last_ survive reset(), which only sets the state to Idle.
  if (was == State::Pressed && !beyond(start_, last_, kTapSlop)) return {TouchGesture::Tap, start_};
  if (was == State::TwoFingers && quick) return {TouchGesture::TwoFingerTap, start_};
  if (was == State::Moved || was == State::Pressed) {
    const double up = start_.y - last_.y;
    // The motion must be mostly upward: from (100, 300) to (130, 220), up is 80, which is at least
    // 60, and 30 is below 80, so this is a swipe up.
    if (up >= kSwipeDistance && std::abs(last_.x - start_.x) < up)
      return {TouchGesture::SwipeUp, start_};
  }
  return {};
}

TouchOutcome TouchReader::longPressDue() {
  if (state_ != State::Pressed) return {};
  state_ = State::LongDone;
  return {TouchGesture::LongPress, start_};
}

bool TouchReader::ringShown(std::int64_t now) const {
  return state_ == State::Pressed && now - since_ >= kRingDelayMs;
}

double TouchReader::ringProgress(std::int64_t now) const {
  // This ignores the state, so it only means something while ringShown holds; 250 ms after begin
  // it gives 0.5.
  return std::clamp(double(now - since_) / kLongPressMs, 0.0, 1.0);
}

}  // namespace torvan
