#include "platform/qt/scene_mapping.h"

#include <algorithm>
#include <cmath>

namespace torvan {

QRect fitScene(QSize area) {
  if (area.width() <= 0 || area.height() <= 0) return {};
  int w = area.width();
  int h = area.height();
  // Compare w/h with 4/3 in integers so that exact multiples give exact rectangles.
  if (static_cast<long long>(w) * kSceneHeight <= static_cast<long long>(h) * kSceneWidth) {
    h = static_cast<int>(static_cast<long long>(w) * kSceneHeight / kSceneWidth);
  } else {
    w = static_cast<int>(static_cast<long long>(h) * kSceneWidth / kSceneHeight);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

QSize deviceSize(QSize logical, qreal dpr) {
  // Qt sizes the backing store the same way: a fractional ratio rounds to the nearest
  // whole pixel.
  return QSize(static_cast<int>(std::lround(logical.width() * dpr)),
               static_cast<int>(std::lround(logical.height() * dpr)));
}

QPoint widgetToScene(QPointF widget, const QRect& picture, qreal dpr) {
  if (picture.isEmpty()) return {};
  // Measure from the centre of the logical pixel, so that at 1:1 every pixel maps to
  // itself and at other scales the choice of scene pixel is not biased to one side.
  double dx = (widget.x() + 0.5) * dpr;
  double dy = (widget.y() + 0.5) * dpr;
  double sx = (dx - picture.x()) * kSceneWidth / picture.width();
  double sy = (dy - picture.y()) * kSceneHeight / picture.height();
  return QPoint(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy)));
}

QPoint widgetToSceneClamped(QPointF widget, const QRect& picture, qreal dpr) {
  QPoint p = widgetToScene(widget, picture, dpr);
  return QPoint(std::clamp(p.x(), 0, kSceneWidth - 1), std::clamp(p.y(), 0, kSceneHeight - 1));
}

QPoint sceneToWidget(QPoint scene, const QRect& picture, qreal dpr) {
  double x = picture.x() + (scene.x() + 0.5) * picture.width() / kSceneWidth;
  double y = picture.y() + (scene.y() + 0.5) * picture.height() / kSceneHeight;
  return QPoint(static_cast<int>(std::floor(x / dpr)), static_cast<int>(std::floor(y / dpr)));
}

}  // namespace torvan
