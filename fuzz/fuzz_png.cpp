// Arbitrary bytes as a PNG picture (the tools' artwork, screenshots read back), with
// their chunk checksums put right: refused with an error or decoded, never a crash. A decoded
// picture has a size the reader takes and a surface that holds it, and written out and read again
// it comes back pixel for pixel.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "archive/packed_picture.h"
#include "archive/png_io.h"
#include "base/log.h"
#include "fuzz_check.h"

namespace {

// Almost every change the fuzzer makes breaks a chunk's checksum, and libpng stops
// there; with the checksums made right the changes reach the chunks' readers.
torvan::Bytes withChunkChecksums(const std::uint8_t* data, std::size_t size) {
  torvan::Bytes png(data, data + size);
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    if (length > png.size() - at - 12) break;
    const uLong crc = crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4));
    std::uint8_t* out = png.data() + at + 8 + length;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += length + 12;
  }
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const Bytes input = withChunkChecksums(data, size);
  auto picture = decodePng(input, "fuzz.png");
  if (!picture) {
    // Dropped while fuzzing; a seed that does not decode fails its test.
    warn(picture.error());
    return 0;
  }
  const Surface& p = *picture;
  check(p.width > 0 && p.height > 0 && p.width <= kMaxPictureSide && p.height <= kMaxPictureSide);
  check(p.stride >= p.width * 3 &&
        p.pixels.size() >= static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(p.height));

  auto png = encodePng(p);
  check(png.ok());
  auto again = decodePng(*png, "again.png");
  check(again.ok() && again->width == p.width && again->height == p.height);
  for (int y = 0; y < p.height; ++y)
    check(std::memcmp(again->row(y), p.row(y), static_cast<std::size_t>(p.width) * 3) == 0);
  return 0;
}
