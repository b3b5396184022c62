// A 32-bit picture: one whole pixel per 32-bit word (blue, green, red, and a fourth byte
// nothing reads), rows top to bottom without padding. Pixel kernels that work a whole
// pixel at a time (the movie doubling) use it; everything shown goes through Surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvan {

struct Surface32 {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // Sets the size; pixels are kept only where the size did not change. Callers check
  // sizes first.
  void resize(int w, int h) {
    width = w;
    height = h;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  }
  bool empty() const { return width <= 0 || height <= 0; }
  void fill(std::uint32_t v) { pixels.assign(pixels.size(), v); }

  std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
};

}  // namespace torvan
