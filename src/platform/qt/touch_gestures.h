// Touch on the game screen, read as the mouse input it stands for (base/touch_reader.h
// has the rules; a ring fills while a press may become a right click). This gives the
// reader Qt's touch events and clock and turns what it reads into signals; the widget
// turns these into its mouse signals; the mouse events Qt also makes from the touch are
// the widget's to ignore.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include "base/touch_reader.h"

class QTouchEvent;

namespace torvan {

class TouchGestures : public QObject {
  Q_OBJECT

 public:
  static constexpr qreal kTapSlop = TouchReader::kTapSlop;
  static constexpr int kLongPressMs = TouchReader::kLongPressMs;
  static constexpr qreal kSwipeDistance = TouchReader::kSwipeDistance;

  explicit TouchGestures(QObject* parent = nullptr);

  // Reads one touch event (begin, update, end or cancel).
  void handle(const QTouchEvent& event);

  // The long-press ring while a press may still become one: its centre and how full it
  // is (0 to 1); no ring when shown() is false.
  bool ringShown() const { return ring_; }
  QPointF ringAt() const { return {reader_.ringAt().x, reader_.ringAt().y}; }
  qreal ringProgress() const;

 Q_SIGNALS:
  void tapped(QPointF at);
  void longPressed(QPointF at);
  void twoFingerTapped();
  void swipedUp();
  // The ring appeared, grew or went.
  void ringChanged();

 private:
  void longPressDue();
  void emitOutcome(const TouchOutcome& outcome);
  // Stops the timers and takes the ring down once the press can no longer be a long one.
  void settle();

  TouchReader reader_;
  bool ring_ = false;
  QElapsedTimer clock_;
  QTimer longPress_, ringTimer_;
};

}  // namespace torvan
