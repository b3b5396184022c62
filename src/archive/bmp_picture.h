// BMP pictures: the plain bitmap files of the desktop's paint programs, as the game
// folder's "panic.bmp" is. The byte layout is described at the top of bmp_picture.cpp.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "base/result.h"
#include "base/surface.h"

namespace torvan {

// Decodes a whole BMP file into `target`, which becomes a 24-bit picture of its size.
// Uncompressed files of 1, 4, 8, 16, 24 and 32 bits a pixel and bit-field files of 16
// and 32 bits are read; run-length and embedded JPEG or PNG data, sizes over
// kMaxPictureSide a side or 2^26 pixels in all, and files that end before their last row
// fail with an Error naming `file`, leaving `target` as it was.
Status decodeBmpPicture(ByteSpan bmp, Surface& target, std::string_view file = {});

}  // namespace torvan
