// BMP files from arbitrary bytes: decoding must never read or write out of bounds, must
// leave the target alone when it fails, and what it accepts is a whole picture of the
// size the header gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/bmp_picture.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  Surface target;
  target.resize(3, 2);
  target.fill(1, 2, 3);
  const PixelBytes before = target.pixels;
  Status st = decodeBmpPicture(ByteSpan(data, size), target, "panic.bmp");
  if (!st) {
    check(st.error().file == "panic.bmp");
    check(target.width == 3 && target.height == 2 && target.pixels == before);
    return 0;
  }
  check(size >= 26);
  check(target.width > 0 && target.height > 0);
  check(target.stride == Surface::strideFor(target.width));
  check(target.pixels.size() == std::size_t(target.stride) * std::size_t(target.height));
  return 0;
}
