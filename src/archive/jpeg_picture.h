// JPEG pictures: entries of the JPEG archive and movie frames are complete JPEG files,
// decoded at full scale to blue-green-red through libjpeg.
#pragma once

#include <memory>
#include <string_view>

#include "archive/picture_limit.h"
#include "base/bytes.h"
#include "base/result.h"
#include "base/surface.h"
#include "base/surface32.h"

namespace torvan {

// Decodes a whole JPEG file into `target`, which becomes a picture of the JPEG's size.
// Fails, naming `file` and `entry` and leaving `target` as it was, on data that libjpeg
// rejects, on a picture larger than `limit` (refused from the header, before the picture
// is allocated), when the picture cannot be allocated, and on data that ends before the
// last row (libjpeg would fill the missing rows with grey). A single-scan file that
// lacks only its end marker is complete and decodes; a progressive one cannot be told
// from a file cut between two scans, so it fails.
Status decodeJpegPicture(ByteSpan jpeg, Surface& target, std::string_view file = {},
                         std::string_view entry = {}, const PictureLimit& limit = kAnyPictureLimit);

// A decoder kept for a run of pictures (the frames of a movie): libjpeg's object and
// its memory are set up once, and a target of the same size is written in place without
// being cleared or reallocated. The checks are those of decodeJpegPicture, and pictures
// wider than maxWidth or taller than maxHeight are refused before anything is allocated.
// On failure the target keeps its size but may hold part of the new picture.
class JpegDecoder {
 public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  void setLimits(int maxWidth, int maxHeight);
  Status decode(ByteSpan jpeg, Surface& target, std::string_view file = {},
                std::string_view entry = {});
  // Four bytes a pixel: blue, green, red and one more byte.
  Status decode(ByteSpan jpeg, Surface32& target, std::string_view file = {},
                std::string_view entry = {});

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace torvan
