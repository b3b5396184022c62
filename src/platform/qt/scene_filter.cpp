#include "platform/qt/scene_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/qt/scene_mapping.h"

namespace torvan {

std::optional<ScaleFilter> parseScaleFilter(std::string_view word) {
  if (word == "smooth") return ScaleFilter::Smooth;
  if (word == "sharp") return ScaleFilter::Sharp;
  return std::nullopt;
}

ScalePlan planScale(ScaleFilter filter, QSize target) {
  const bool exact = target.width() % kSceneWidth == 0 && target.height() % kSceneHeight == 0 &&
                     target.width() / kSceneWidth == target.height() / kSceneHeight &&
                     target.width() >= kSceneWidth;
  if (exact) {
    const int k = target.width() / kSceneWidth;
    // 1:1 is a plain copy either way; whole factors are pixel for pixel when sharp.
    if (k == 1 || filter == ScaleFilter::Sharp) return {1, false};
    return {1, true};
  }
  if (filter == ScaleFilter::Smooth || target.width() < kSceneWidth) return {1, true};
  // The next whole factor above the scale, measured on the wider of the two ratios so
  // the enlarged picture is never smaller than the target in either direction.
  const int kx = (target.width() + kSceneWidth - 1) / kSceneWidth;
  const int ky = (target.height() + kSceneHeight - 1) / kSceneHeight;
  return {std::max(kx, ky), true};
}

void enlargeArea(const QImage& src, const QRect& area, int k, QImage& dst) {
  const QRect a = area & src.rect();
  if (a.isEmpty() || k < 1 || dst.width() < src.width() * k || dst.height() < src.height() * k)
    return;
  const std::size_t rowBytes = static_cast<std::size_t>(a.width()) * k * 4;
  for (int y = a.top(); y <= a.bottom(); ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y)) + a.left();
    auto* first = reinterpret_cast<std::uint32_t*>(dst.scanLine(y * k)) + a.left() * k;
    for (int x = 0; x < a.width(); ++x) std::fill_n(first + x * k, k, in[x]);
    for (int r = 1; r < k; ++r)
      std::memcpy(reinterpret_cast<std::uint32_t*>(dst.scanLine(y * k + r)) + a.left() * k, first,
                  rowBytes);
  }
}

}  // namespace torvan
