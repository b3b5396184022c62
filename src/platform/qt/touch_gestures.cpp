/*
 * Feeds Qt touch events to a TouchReader, giving it times from one elapsed clock, and turns the
 * reader's outcomes into signals. A single-shot timer calls the reader when a long press falls
 * due, and a ring timer polls it every 30 ms while a long press is still possible. After each
 * reader call, settle stops both timers once the reader rules a long press out, so neither fires
 * for a press that has already ended.
 */
#include "platform/qt/touch_gestures.h"

#include <QTouchEvent>
#include <vector>

namespace torvan {

namespace {

constexpr int kRingFrameMs = 30;

// Each point's current position and the position where it went down, in the order the event lists
// them.
std::vector<TouchFinger> fingersOf(const QTouchEvent& event) {
  std::vector<TouchFinger> out;
  for (const QEventPoint& p : event.points())
    out.push_back(
        {{p.position().x(), p.position().y()}, {p.pressPosition().x(), p.pressPosition().y()}});
  return out;
}

}  // namespace

TouchGestures::TouchGestures(QObject* parent) : QObject(parent) {
  clock_.start();
  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, &TouchGestures::longPressDue);
  ringTimer_.setInterval(kRingFrameMs);
  // Emits only while the ring shows, so the ring is redrawn as it fills; settle announces that it
  // has gone.
  connect(&ringTimer_, &QTimer::timeout, this, [this] {
    if (!reader_.mayLongPress()) return;
    ring_ = reader_.ringShown(clock_.elapsed());
    if (ring_) Q_EMIT ringChanged();
  });
}

qreal TouchGestures::ringProgress() const {
  return reader_.ringProgress(clock_.elapsed());
}

void TouchGestures::handle(const QTouchEvent& event) {
  const std::vector<TouchFinger> fingers = fingersOf(event);
  switch (event.type()) {
    case QEvent::TouchBegin:
      reader_.begin(fingers, clock_.elapsed());
      // Settles before starting the timers, so a begin the reader rules out at once (such as two
      // fingers) never starts them.
      settle();
      if (reader_.mayLongPress()) {
        longPress_.start();
        ringTimer_.start();
      }
      return;
    case QEvent::TouchUpdate:
      reader_.update(fingers);
      settle();
      return;
    case QEvent::TouchEnd: {
      const TouchOutcome outcome = reader_.end(fingers, clock_.elapsed());
      // Settling before emitting takes the ring down before the tap or press signal goes out.
      settle();
      emitOutcome(outcome);
      return;
    }
    case QEvent::TouchCancel:
      reader_.cancel();
      settle();
      return;
    default:
      return;
  }
}

void TouchGestures::longPressDue() {
  // Reached kLongPressMs after a begin that may still become a long press; the reader decides
  // whether it has become one.
  const TouchOutcome outcome = reader_.longPressDue();
  settle();
  emitOutcome(outcome);
}

void TouchGestures::settle() {
  if (reader_.mayLongPress()) return;
  longPress_.stop();
  ringTimer_.stop();
  if (ring_) {
    ring_ = false;
    Q_EMIT ringChanged();
  }
}

void TouchGestures::emitOutcome(const TouchOutcome& outcome) {
  const QPointF at(outcome.at.x, outcome.at.y);
  switch (outcome.gesture) {
    case TouchGesture::Tap:
      Q_EMIT tapped(at);
      return;
    case TouchGesture::LongPress:
      Q_EMIT longPressed(at);
      return;
    case TouchGesture::TwoFingerTap:
      Q_EMIT twoFingerTapped();
      return;
    case TouchGesture::SwipeUp:
      Q_EMIT swipedUp();
      return;
    case TouchGesture::None:
      return;
  }
}

}  // namespace torvan
