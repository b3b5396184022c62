// How the 800 x 600 picture is scaled onto the screen's pixels.
//
//   smooth  bilinear at every size other than 1:1
//   sharp   whole factors (2x, 3x, ...) pixel for pixel, with no blending at all;
//           between them the picture is first enlarged pixel for pixel to the next
//           whole factor and then scaled down bilinearly, so every scene pixel stays a
//           crisp block and only the block edges blend (no uneven pixel widths, no
//           blur across the picture); shrunk below 1:1 it is bilinear like smooth.
#pragma once

#include <QImage>
#include <QRect>
#include <optional>
#include <string_view>

namespace torvan {

enum class ScaleFilter { Smooth, Sharp };

// "smooth" or "sharp"; nothing for any other word.
std::optional<ScaleFilter> parseScaleFilter(std::string_view word);

// How a picture of the scene's size is drawn into a target of the given device size.
struct ScalePlan {
  int prescale = 1;     // enlarge pixel for pixel by this first (1: not at all)
  bool smooth = false;  // then scale bilinearly to the target (false: nearest pixel)
};
ScalePlan planScale(ScaleFilter filter, QSize target);

// Enlarges the area of src by a whole factor k into dst (which is k times src's size),
// pixel for pixel. Both are 32-bit images.
void enlargeArea(const QImage& src, const QRect& area, int k, QImage& dst);

}  // namespace torvan
