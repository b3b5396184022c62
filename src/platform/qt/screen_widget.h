// The game screen `PB`: paints the last picture the engine presented, scaled to the
// widget's device pixels with its aspect kept, and reports mouse input in scene
// coordinates.
#pragma once

#include <QImage>
#include <QWidget>

#include "base/host.h"
#include "base/input.h"
#include "platform/qt/scene_filter.h"
#include "platform/qt/touch_gestures.h"

namespace torvan {

struct Surface;

class ScreenWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ScreenWidget(QWidget* parent = nullptr);

  // Copies the given rectangle of a 24-bit surface into the shown picture.
  void showPicture(const Surface& surface, const Rect& area);
  // While held, pictures are not taken: a fast skip shows its result once per slice
  // instead of every glyph it draws.
  void holdPictures(bool hold) { held_ = hold; }
  // Shifts the picture by a scene offset (the shake); 0, 0 puts it back.
  void setOffset(int dx, int dy);

  void setFilter(ScaleFilter filter);
  ScaleFilter filter() const { return filter_; }

  // The picture's rectangle in device pixels, offset included.
  QRect devicePictureRect() const;
  // The same in logical widget coordinates (rounded to whole logical pixels).
  QRect pictureRect() const;
  QPoint toScene(QPointF widget) const;         // off the picture: outside the scene
  QPoint toSceneClamped(QPointF widget) const;  // off the picture: the nearest edge
  QPoint fromScene(QPoint scene) const;

  // The picture as last presented (800 x 600).
  const QImage& picture() const { return picture_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  void mouseMoved(torvan::Point scene);
  void mousePressed(torvan::Point scene, torvan::MouseButton button);
  void mouseReleased(torvan::Point scene, torvan::MouseButton button);
  // One signal per notch; +1 turned up (away from the user), -1 down.
  void wheelTurned(int step);
  // A paint has ended; the window system takes the frame from here.
  void painted();
  // A two-finger tap: the right-click menu, whatever the right button is set to do.
  void menuAsked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  qreal ratio() const;
  void paintPicture(QPaintEvent* event);
  void paintTouchRing(QPainter& p);
  // A click as a touch gesture gives it: the pointer moves there, then press and release.
  void touchClick(QPointF at, MouseButton button);
  // The enlarged copy of the picture for the sharp filter, k times its size, brought up
  // to date area by area as pictures arrive.
  const QImage& enlarged(int k);
  // Asks for a repaint of the widget area that shows a scene rectangle.
  void updateScene(const QRect& scene);

  QImage picture_;  // RGB32: painting it is a plain copy at 1:1
  QImage enlarged_;
  int enlargedFactor_ = 0;  // 0: enlarged_ is out of date
  ScaleFilter filter_ = ScaleFilter::Sharp;
  QPoint offset_;  // scene pixels
  int wheelRemainder_ = 0;
  bool held_ = false;
  TouchGestures* touch_ = nullptr;
};

}  // namespace torvan
