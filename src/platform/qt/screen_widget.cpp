#include "platform/qt/screen_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/surface.h"
#include "platform/qt/scene_mapping.h"

namespace torvan {

namespace {

// One wheel notch in QWheelEvent units (eighths of a degree).
constexpr int kNotch = 120;

// Areas up to this many pixels are converted by a plain loop rather than a painter.
constexpr int kDirectCopyArea = 64 * 64;

std::optional<MouseButton> gameButton(Qt::MouseButton b) {
  if (b == Qt::LeftButton) return MouseButton::Left;
  if (b == Qt::RightButton) return MouseButton::Right;
  return std::nullopt;
}

// Mouse events that Qt or the window system makes from a touch: the gestures have
// already given the input the touch stands for.
bool fromTouch(const QMouseEvent& event) {
  const QPointingDevice* device = event.pointingDevice();
  return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

Point toPoint(QPoint p) {
  return Point{p.x(), p.y()};
}

// The device-pixel rectangle covering a logical one, and the logical rectangle
// covering a device one; both round outwards.
QRect toDevice(const QRect& r, qreal dpr) {
  const int x0 = static_cast<int>(std::floor(r.x() * dpr));
  const int y0 = static_cast<int>(std::floor(r.y() * dpr));
  const int x1 = static_cast<int>(std::ceil((r.x() + r.width()) * dpr));
  const int y1 = static_cast<int>(std::ceil((r.y() + r.height()) * dpr));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect toLogical(const QRect& r, qreal dpr) {
  const int x0 = static_cast<int>(std::floor(r.x() / dpr));
  const int y0 = static_cast<int>(std::floor(r.y() / dpr));
  const int x1 = static_cast<int>(std::ceil((r.x() + r.width()) / dpr));
  const int y1 = static_cast<int>(std::ceil((r.y() + r.height()) / dpr));
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

ScreenWidget::ScreenWidget(QWidget* parent)
    : QWidget(parent), picture_(kSceneWidth, kSceneHeight, QImage::Format_RGB32) {
  setObjectName("PB");
  picture_.fill(Qt::black);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  // Every pixel is painted (picture or black bars), so Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents);
  touch_ = new TouchGestures(this);
  connect(touch_, &TouchGestures::tapped, this, [this](QPointF at) {
    // The bars beside the picture are out of the way of the story: a tap there is the
    // right button, for a reader with no other way to it.
    const bool onPicture = pictureRect().contains(at.toPoint());
    touchClick(at, onPicture ? MouseButton::Left : MouseButton::Right);
  });
  connect(touch_, &TouchGestures::longPressed, this,
          [this](QPointF at) { touchClick(at, MouseButton::Right); });
  connect(touch_, &TouchGestures::twoFingerTapped, this, &ScreenWidget::menuAsked);
  connect(touch_, &TouchGestures::swipedUp, this, [this] { Q_EMIT wheelTurned(+1); });
  connect(touch_, &TouchGestures::ringChanged, this, [this] { update(); });
}

QSize ScreenWidget::sizeHint() const {
  return QSize(kSceneWidth, kSceneHeight);
}

qreal ScreenWidget::ratio() const {
  return devicePixelRatioF();
}

void ScreenWidget::setFilter(ScaleFilter filter) {
  if (filter_ == filter) return;
  filter_ = filter;
  update();
}

void ScreenWidget::showPicture(const Surface& surface, const Rect& area) {
  if (held_) return;
  QRect wanted =
      QRect(area.x, area.y, area.w, area.h) &
      QRect(0, 0, std::min(surface.width, kSceneWidth), std::min(surface.height, kSceneHeight));
  if (wanted.isEmpty() || surface.pixels.size() < static_cast<std::size_t>(surface.stride) *
                                                      static_cast<std::size_t>(surface.height))
    return;
  if (wanted.width() * wanted.height() <= kDirectCopyArea) {
    // A small area (the click-wait icon, a glyph) is copied here: setting up a painter on
    // the picture costs more than the copy, and it comes many times a second.
    for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
      const std::uint8_t* in = surface.row(y) + wanted.left() * 3;
      auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(y)) + wanted.left();
      for (int x = 0; x < wanted.width(); ++x, in += 3)
        out[x] = 0xFF000000u | (QRgb(in[2]) << 16) | (QRgb(in[1]) << 8) | in[0];
    }
  } else {
    // The surface is wrapped, not copied: bytes blue, green, red with padded rows are
    // exactly QImage's BGR888 with the surface's stride.
    const QImage source(surface.pixels.data(), surface.width, surface.height, surface.stride,
                        QImage::Format_BGR888);
    QPainter p(&picture_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(wanted.topLeft(), source, wanted);
  }
  if (enlargedFactor_ > 1) enlargeArea(picture_, wanted, enlargedFactor_, enlarged_);
  updateScene(wanted);
}

void ScreenWidget::updateScene(const QRect& scene) {
  const QRect target = devicePictureRect();
  if (target.isEmpty()) return;
  QRect device;
  if (target.size() == picture_.size()) {
    device = scene.translated(target.topLeft());
  } else {
    // Scaled: bilinear smoothing reaches a pixel beyond the mapped rectangle.
    const double sx = double(target.width()) / kSceneWidth;
    const double sy = double(target.height()) / kSceneHeight;
    const int x0 = target.x() + static_cast<int>(std::floor(scene.x() * sx));
    const int y0 = target.y() + static_cast<int>(std::floor(scene.y() * sy));
    const int x1 = target.x() + static_cast<int>(std::ceil((scene.x() + scene.width()) * sx));
    const int y1 = target.y() + static_cast<int>(std::ceil((scene.y() + scene.height()) * sy));
    device = QRect(x0, y0, x1 - x0, y1 - y0).adjusted(-2, -2, 2, 2);
  }
  update(toLogical(device, ratio()));
}

void ScreenWidget::setOffset(int dx, int dy) {
  if (offset_ == QPoint(dx, dy)) return;
  offset_ = QPoint(dx, dy);
  update();
}

QRect ScreenWidget::devicePictureRect() const {
  QRect r = fitScene(deviceSize(size(), ratio()));
  if (r.isEmpty() || offset_.isNull()) return r;
  return r.translated(offset_.x() * r.width() / kSceneWidth,
                      offset_.y() * r.height() / kSceneHeight);
}

QRect ScreenWidget::pictureRect() const {
  const QRect d = devicePictureRect();
  const qreal dpr = ratio();
  return QRect(static_cast<int>(std::lround(d.x() / dpr)),
               static_cast<int>(std::lround(d.y() / dpr)),
               static_cast<int>(std::lround(d.width() / dpr)),
               static_cast<int>(std::lround(d.height() / dpr)));
}

QPoint ScreenWidget::toScene(QPointF widget) const {
  return widgetToScene(widget, devicePictureRect(), ratio());
}

QPoint ScreenWidget::toSceneClamped(QPointF widget) const {
  return widgetToSceneClamped(widget, devicePictureRect(), ratio());
}

QPoint ScreenWidget::fromScene(QPoint scene) const {
  return sceneToWidget(scene, devicePictureRect(), ratio());
}

const QImage& ScreenWidget::enlarged(int k) {
  if (enlargedFactor_ != k) {
    enlarged_ = QImage(kSceneWidth * k, kSceneHeight * k, QImage::Format_RGB32);
    enlargeArea(picture_, picture_.rect(), k, enlarged_);
    enlargedFactor_ = k;
  }
  return enlarged_;
}

void ScreenWidget::paintEvent(QPaintEvent* event) {
  paintPicture(event);
  if (touch_->ringShown()) {
    QPainter p(this);
    paintTouchRing(p);
  }
  Q_EMIT painted();
}

void ScreenWidget::paintTouchRing(QPainter& p) {
  // A white arc on a dark track around the finger, full when the press turns into the
  // right button.
  constexpr int kRadius = 28, kWidth = 6;
  const QPointF c = touch_->ringAt();
  const QRectF box(c.x() - kRadius, c.y() - kRadius, 2 * kRadius, 2 * kRadius);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 0, 140), kWidth + 2));
  p.drawEllipse(box);
  p.setPen(QPen(Qt::white, kWidth, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(box, 90 * 16, -static_cast<int>(touch_->ringProgress() * 360 * 16));
}

void ScreenWidget::touchClick(QPointF at, MouseButton button) {
  const Point scene = toPoint(toSceneClamped(at));
  Q_EMIT mouseMoved(scene);
  Q_EMIT mousePressed(scene, button);
  Q_EMIT mouseReleased(scene, button);
}

bool ScreenWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      touch_->handle(*static_cast<QTouchEvent*>(event));
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

void ScreenWidget::paintPicture(QPaintEvent* event) {
  QPainter p(this);
  const qreal dpr = ratio();
  // Drawn in device pixels: the picture is placed on whole screen pixels and scaled
  // once, straight from the scene's pixels to the screen's.
  p.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
  const QRect target = devicePictureRect();
  // The bars around the picture, and the strip a shake uncovers.
  const QRegion bars = QRegion(toDevice(event->rect(), dpr)) - QRegion(target);
  for (const QRect& r : bars) p.fillRect(r, Qt::black);
  if (target.isEmpty()) return;
  if (target.size() == picture_.size()) {
    p.drawImage(target.topLeft(), picture_);
    return;
  }
  const ScalePlan plan = planScale(filter_, target.size());
  if (plan.prescale <= 1 && enlargedFactor_ != 0) {
    // Not needed at this size: stop keeping it up to date.
    enlarged_ = QImage();
    enlargedFactor_ = 0;
  }
  const QImage& source = plan.prescale > 1 ? enlarged(plan.prescale) : picture_;
  p.setRenderHint(QPainter::SmoothPixmapTransform, plan.smooth);
  p.drawImage(target, source);
}

void ScreenWidget::mousePressEvent(QMouseEvent* event) {
  if (fromTouch(*event)) return event->ignore();
  auto button = gameButton(event->button());
  if (!button) return event->ignore();
  Q_EMIT mousePressed(toPoint(toSceneClamped(event->position())), *button);
}

void ScreenWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (fromTouch(*event)) return event->ignore();
  auto button = gameButton(event->button());
  if (!button) return event->ignore();
  Q_EMIT mouseReleased(toPoint(toSceneClamped(event->position())), *button);
}

void ScreenWidget::mouseMoveEvent(QMouseEvent* event) {
  if (fromTouch(*event)) return event->ignore();
  Q_EMIT mouseMoved(toPoint(toSceneClamped(event->position())));
}

void ScreenWidget::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels and touchpads send fractions of a notch; the engine counts
  // whole notches, so the fractions add up until one is complete.
  const int delta = event->angleDelta().y();
  if ((delta > 0 && wheelRemainder_ < 0) || (delta < 0 && wheelRemainder_ > 0)) wheelRemainder_ = 0;
  wheelRemainder_ += delta;
  while (wheelRemainder_ >= kNotch) {
    wheelRemainder_ -= kNotch;
    Q_EMIT wheelTurned(+1);
  }
  while (wheelRemainder_ <= -kNotch) {
    wheelRemainder_ += kNotch;
    Q_EMIT wheelTurned(-1);
  }
  event->accept();
}

}  // namespace torvan
