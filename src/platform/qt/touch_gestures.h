// Touch on the game screen, read as the mouse input it stands for: a tap is a left click
// at the place pressed (given on release, when the finger has stayed within 8 pixels), a
// press held half a second is a right click (a ring fills meanwhile) and no click after
// it, a two-finger tap asks for the menu, a swipe up turns the wheel up once. The widget
// turns these into its mouse signals; the mouse events Qt also makes from the touch are
// the widget's to ignore.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>

class QTouchEvent;

namespace torvan {

class TouchGestures : public QObject {
  Q_OBJECT

 public:
  static constexpr qreal kTapSlop = 8;         // logical pixels a tap may wander
  static constexpr int kLongPressMs = 500;     // a press this long is a right click
  static constexpr qreal kSwipeDistance = 60;  // logical pixels up for a swipe

  explicit TouchGestures(QObject* parent = nullptr);

  // Reads one touch event (begin, update, end or cancel).
  void handle(const QTouchEvent& event);

  // The long-press ring while a press may still become one: its centre and how full it
  // is (0 to 1); no ring when shown() is false.
  bool ringShown() const { return state_ == State::Pressed && ring_; }
  QPointF ringAt() const { return start_; }
  qreal ringProgress() const;

 Q_SIGNALS:
  void tapped(QPointF at);
  void longPressed(QPointF at);
  void twoFingerTapped();
  void swipedUp();
  // The ring appeared, grew or went.
  void ringChanged();

 private:
  enum class State { Idle, Pressed, TwoFingers, Moved, LongDone };
  void longPressDue();
  void reset();

  State state_ = State::Idle;
  QPointF start_, last_;
  bool ring_ = false;
  QElapsedTimer held_;
  QTimer longPress_, ringTimer_;
};

}  // namespace torvan
