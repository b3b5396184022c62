#include "platform/qt/touch_gestures.h"

#include <QLineF>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

namespace torvan {

namespace {

// The ring shows only once a press has lasted this long, so that taps do not flash it.
constexpr int kRingDelayMs = 100;
constexpr int kRingFrameMs = 30;

bool beyond(QPointF a, QPointF b, qreal distance) {
  return QLineF(a, b).length() > distance;
}

}  // namespace

TouchGestures::TouchGestures(QObject* parent) : QObject(parent) {
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, &TouchGestures::longPressDue);
  ringTimer_.setInterval(kRingFrameMs);
  connect(&ringTimer_, &QTimer::timeout, this, [this] {
    if (state_ != State::Pressed) return;
    ring_ = held_.elapsed() >= kRingDelayMs;
    if (ring_) Q_EMIT ringChanged();
  });
}

qreal TouchGestures::ringProgress() const {
  return std::clamp(qreal(held_.elapsed()) / kLongPressMs, qreal(0), qreal(1));
}

void TouchGestures::handle(const QTouchEvent& event) {
  const auto& points = event.points();
  switch (event.type()) {
    case QEvent::TouchBegin:
      reset();
      if (points.isEmpty()) return;
      start_ = last_ = points.first().position();
      state_ = points.size() > 1 ? State::TwoFingers : State::Pressed;
      held_.start();
      if (state_ == State::Pressed) {
        longPress_.start();
        ringTimer_.start();
      }
      return;
    case QEvent::TouchUpdate:
      if (state_ == State::Idle || state_ == State::LongDone) return;
      if (points.size() > 1 && state_ != State::Moved) {
        state_ = State::TwoFingers;
      } else if (!points.isEmpty()) {
        last_ = points.first().position();
        if (state_ == State::Pressed && beyond(start_, last_, kTapSlop)) state_ = State::Moved;
      }
      for (const QEventPoint& p : points)
        if (state_ == State::TwoFingers && beyond(p.pressPosition(), p.position(), kTapSlop))
          state_ = State::Moved;
      if (state_ != State::Pressed) {
        longPress_.stop();
        ringTimer_.stop();
        if (ring_) {
          ring_ = false;
          Q_EMIT ringChanged();
        }
      }
      return;
    case QEvent::TouchEnd: {
      if (!points.isEmpty()) last_ = points.first().position();
      const State was = state_;
      const bool quick = held_.isValid() && held_.elapsed() < kLongPressMs;
      const bool ringWas = ring_;
      reset();
      if (ringWas) Q_EMIT ringChanged();
      if (was == State::Pressed && !beyond(start_, last_, kTapSlop)) {
        Q_EMIT tapped(start_);
      } else if (was == State::TwoFingers && quick) {
        Q_EMIT twoFingerTapped();
      } else if (was == State::Moved || was == State::Pressed) {
        const qreal up = start_.y() - last_.y();
        if (up >= kSwipeDistance && std::abs(last_.x() - start_.x()) < up) Q_EMIT swipedUp();
      }
      return;
    }
    case QEvent::TouchCancel: {
      const bool ringWas = ring_;
      reset();
      if (ringWas) Q_EMIT ringChanged();
      return;
    }
    default:
      return;
  }
}

void TouchGestures::longPressDue() {
  if (state_ != State::Pressed) return;
  state_ = State::LongDone;
  ringTimer_.stop();
  ring_ = false;
  Q_EMIT ringChanged();
  Q_EMIT longPressed(start_);
}

void TouchGestures::reset() {
  state_ = State::Idle;
  ring_ = false;
  longPress_.stop();
  ringTimer_.stop();
}

}  // namespace torvan
