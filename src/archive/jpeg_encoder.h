// JPEG files from 24-bit pictures through libjpeg: how movie frames are made by the tool
// and by the demo's build.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "base/surface.h"

namespace torvan {

inline constexpr int kDefaultJpegQuality = 85;

// A baseline JPEG of the surface (quality 1..100). Fails on an empty picture.
Result<Bytes> encodeJpeg(const Surface& picture, int quality = kDefaultJpegQuality);

}  // namespace torvan
