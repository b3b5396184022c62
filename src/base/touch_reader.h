// Touch read as the mouse input it stands for, with no window system: a tap is a left
// click at the place pressed (given on release, when the finger has stayed within
// kTapSlop), a press held kLongPressMs is a right click and no click after it, a
// two-finger tap asks for the menu, a swipe up turns the wheel up once. The desktop
// shell and the browser page both feed it their touch events and their clock, so a
// gesture means the same on either.
#pragma once

#include <cstdint>
#include <span>

namespace torvan {

// Logical pixels of the widget or page the touch lands on.
struct TouchPos {
  double x = 0, y = 0;
};

// One finger of a touch event: where it is now and where it came down.
struct TouchFinger {
  TouchPos at;
  TouchPos pressedAt;
};

enum class TouchGesture { None, Tap, LongPress, TwoFingerTap, SwipeUp };

struct TouchOutcome {
  TouchGesture gesture = TouchGesture::None;
  TouchPos at;  // taps and long presses: where the finger came down
};

class TouchReader {
 public:
  static constexpr double kTapSlop = 8;         // logical pixels a tap may wander
  static constexpr int kLongPressMs = 500;      // a press this long is a right click
  static constexpr double kSwipeDistance = 60;  // logical pixels up for a swipe
  // The ring shows only once a press has lasted this long, so that taps do not flash it.
  static constexpr int kRingDelayMs = 100;

  // The touch events, with the time on the host's clock in milliseconds.
  void begin(std::span<const TouchFinger> fingers, std::int64_t now);
  void update(std::span<const TouchFinger> fingers);
  TouchOutcome end(std::span<const TouchFinger> fingers, std::int64_t now);
  void cancel() { reset(); }

  // True while a single press may still become a long press: the host calls
  // longPressDue once kLongPressMs have passed since pressedSince().
  bool mayLongPress() const { return state_ == State::Pressed; }
  std::int64_t pressedSince() const { return since_; }
  // The held press becomes a right click now (once; nothing when it has moved or ended).
  TouchOutcome longPressDue();

  // The long-press ring: shown while a press that may become one has lasted
  // kRingDelayMs; how full it is, 0 to 1; centred where the finger came down.
  bool ringShown(std::int64_t now) const;
  double ringProgress(std::int64_t now) const;
  TouchPos ringAt() const { return start_; }

 private:
  enum class State { Idle, Pressed, TwoFingers, Moved, LongDone };
  void reset() { state_ = State::Idle; }

  State state_ = State::Idle;
  TouchPos start_, last_;
  std::int64_t since_ = 0;
};

}  // namespace torvan
