// Movies for the tests, written byte by byte here rather than with the engine's own
// writer, so the layout is checked by a second hand. Frames are flat colours (easy to
// tell apart after JPEG coding) encoded with libjpeg directly.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/bytes.h"
#include "base/surface.h"
#include "picture_test_support.h"

namespace torvan::test {

struct HandFrame {
  std::uint16_t kind = 0;  // 0 key, 1 partial, 2 hold
  std::int16_t x = 0, y = 0;
  Bytes jpeg;  // empty for a hold frame
};

struct HandMovie {
  std::int32_t frameTime = 40;
  std::int32_t width = 0, height = 0;
  std::vector<HandFrame> frames;
  Bytes sound;
  std::int32_t soundField = -1;  // the A field; -1: the sound's size
};

inline void pokeI32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = std::uint8_t(std::uint32_t(v) >> (8 * k));
}
inline void pokeU16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}

// Header and tables first, then the pictures in frame order, then the sound.
inline Bytes writeHandMovie(const HandMovie& m) {
  const std::size_t n = m.frames.size();
  Bytes out(24 + 14 * n, 0);
  pokeI32(out, 0, std::int32_t(n));
  pokeI32(out, 4, m.frameTime);
  pokeI32(out, 8, m.width);
  pokeI32(out, 12, m.height);
  for (std::size_t i = 0; i < n; ++i) {
    const HandFrame& f = m.frames[i];
    pokeU16(out, 24 + 2 * i, f.kind);
    pokeU16(out, 24 + 2 * n + 2 * i, std::uint16_t(f.x));
    pokeU16(out, 24 + 4 * n + 2 * i, std::uint16_t(f.y));
    pokeI32(out, 24 + 6 * n + 4 * i, f.jpeg.empty() ? 0 : std::int32_t(out.size()));
    pokeI32(out, 24 + 10 * n + 4 * i, std::int32_t(f.jpeg.size()));
    out.insert(out.end(), f.jpeg.begin(), f.jpeg.end());
  }
  if (!m.sound.empty()) {
    pokeI32(out, 16, m.soundField >= 0 ? m.soundField : std::int32_t(m.sound.size()));
    pokeI32(out, 20, std::int32_t(out.size()));
    out.insert(out.end(), m.sound.begin(), m.sound.end());
  }
  return out;
}

// A frame's colour, far enough from the others to survive JPEG coding.
struct Colour {
  int b, g, r;
};
inline Colour frameColour(int i) {
  static const Colour kColours[] = {{0, 0, 255},     {0, 255, 0},   {255, 0, 0},     {0, 255, 255},
                                    {255, 0, 255},   {255, 255, 0}, {255, 255, 255}, {0, 0, 0},
                                    {128, 128, 128}, {0, 128, 255}, {255, 128, 0},   {128, 0, 255}};
  return kColours[std::size_t(i) % (sizeof kColours / sizeof kColours[0])];
}

inline Surface flatPicture(int w, int h, Colour c) {
  Surface s;
  s.resize(w, h);
  s.fill(std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r));
  return s;
}

inline Bytes flatJpeg(int w, int h, Colour c) {
  return encodeJpeg(flatPicture(w, h, c));
}

// The index of the frame colour a pixel shows, or -1 when it is none of them.
inline int colourIndex(const std::uint8_t* p) {
  for (int i = 0; i < 12; ++i) {
    const Colour c = frameColour(i);
    if (std::abs(p[0] - c.b) < 24 && std::abs(p[1] - c.g) < 24 && std::abs(p[2] - c.r) < 24)
      return i;
  }
  return -1;
}

}  // namespace torvan::test
