// Where the 800 x 600 scene sits inside a screen widget of any size, and the way back
// from a widget position to a scene position. The window may be resized, so the picture
// is scaled as large as fits with its aspect kept and centred (letterboxed); input has
// to land on the scene pixel the player sees under the pointer.
//
// The picture is placed on whole device pixels: on a HiDPI screen (device pixel ratio
// dpr) a widget of w x h logical pixels has w*dpr x h*dpr device pixels, and the scene
// is fitted to those, so that it is scaled once, straight onto the screen's pixels.
// Rectangles here are in device pixels; widget positions are logical, as Qt's events
// give them, and dpr converts between the two.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace torvan {

inline constexpr int kSceneWidth = 800;
inline constexpr int kSceneHeight = 600;

// The picture's rectangle inside an area of the given size; empty for an empty area.
QRect fitScene(QSize area);

// The device-pixel size of a widget of the given logical size.
QSize deviceSize(QSize logical, qreal dpr);

// A logical widget position (as mouse events give them) to the scene pixel under it,
// for a picture placed at the given device rectangle. Positions off the picture give
// coordinates outside 0..799 / 0..599.
QPoint widgetToScene(QPointF widget, const QRect& picture, qreal dpr = 1.0);

// The same, pulled onto the nearest scene pixel: a click on the letterbox bars still
// reaches the scene, at its edge.
QPoint widgetToSceneClamped(QPointF widget, const QRect& picture, qreal dpr = 1.0);

// The logical widget pixel over the centre of a scene pixel (for warping the pointer
// and placing menus).
QPoint sceneToWidget(QPoint scene, const QRect& picture, qreal dpr = 1.0);

}  // namespace torvan
