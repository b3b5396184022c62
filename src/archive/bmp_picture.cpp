// BMP layout (little-endian):
//
//   file header, 14 bytes
//     0   2  "BM"
//     2   4  file size (not relied on)
//     6   4  reserved
//     10  4  offset of the pixel rows from the start of the file
//   info header at 14, its own size first (4 bytes)
//     size 12 (core):     width u16, height u16, planes u16, bits u16
//     size 40 and more:   width i32, height i32 (negative: rows stored top to bottom),
//                         planes u16, bits u16, compression i32, image size i32,
//                         resolution x and y i32, colours used i32, important i32;
//                         sizes 52 and more go on with the red, green and blue masks
//   bit-field masks, compression 3 with a 40-byte header: red, green, blue, 4 bytes each
//   palette, bits 1, 4 and 8: colours used (0: 2^bits; no more than fit before the rows)
//     entries of blue, green, red and a spare byte (3 bytes each after a core header)
//   pixel rows from the offset, bottom row first unless the height is negative; each row
//     padded to a multiple of 4 bytes. 16-bit pixels without masks are 5-5-5 (x, r, g,
//     b from the top bit down); 24-bit ones blue, green, red; 32-bit ones blue, green,
//     red and a spare byte.
//
// Compression 0 is none, 3 bit fields (16 and 32 bits only); run-length (1, 2) and
// JPEG or PNG data (4, 5) are refused.
#include "archive/bmp_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "archive/packed_picture.h"

namespace torvan {

namespace {

constexpr std::size_t kFileHeader = 14;
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kBitFields = 3;
// A bitmap of 1 bit a pixel is 24 times smaller than the picture made of it; beyond this
// many pixels the allocation, not the file, would be the problem.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;

struct BmpFormat {
  std::int64_t width = 0;
  std::int64_t height = 0;  // always positive; topDown says the row order
  bool topDown = false;
  int bits = 0;
  std::int32_t compression = kNone;
  std::uint32_t offset = 0;
  std::array<std::uint32_t, 3> masks{};                    // red, green, blue
  std::array<std::array<std::uint8_t, 3>, 256> palette{};  // blue, green, red
  int paletteSize = 0;
};

// One colour channel taken out of a pixel by its mask and stretched to 0..255.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
    // Masks with holes are taken from their lowest bit to their highest.
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (max == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return std::uint8_t((v * 255 + max / 2) / max);
  }
};

class Reader {
 public:
  Reader(ByteSpan data, std::string_view file) : data_(data), file_(file) {}

  Result<BmpFormat> format() {
    ByteReader r(data_);
    if (r.u8() != 'B' || r.u8() != 'M') return fail("not a BMP file (no \"BM\" at the start)");
    r.i32();
    r.i32();
    BmpFormat f;
    f.offset = std::uint32_t(r.i32());
    const std::uint32_t headerSize = std::uint32_t(r.i32());
    if (r.failed()) return fail("file header cut short");
    const bool core = headerSize == 12;
    if (!core && headerSize < 40)
      return fail("unknown info header of " + std::to_string(headerSize) + " bytes");
    if (headerSize > data_.size()) return fail("info header runs past the end of the file");
    if (core) {
      f.width = r.u16();
      f.height = r.u16();
      r.u16();
      f.bits = r.u16();
    } else {
      f.width = r.i32();
      f.height = r.i32();
      r.u16();
      f.bits = r.u16();
      f.compression = r.i32();
      r.i32();
      r.i32();
      r.i32();
      f.paletteSize = r.i32();
      r.i32();
    }
    if (r.failed()) return fail("info header cut short");
    if (f.height < 0) {
      f.topDown = true;
      f.height = -f.height;
    }
    if (f.width <= 0 || f.height <= 0 || f.width > kMaxPictureSide || f.height > kMaxPictureSide ||
        f.width * f.height > kMaxPixels)
      return fail("picture size " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                  " out of range");
    if (f.bits != 1 && f.bits != 4 && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
      return fail(std::to_string(f.bits) + " bits a pixel are not a BMP depth");
    if (f.compression != kNone && !(f.compression == kBitFields && (f.bits == 16 || f.bits == 32)))
      return fail("compression " + std::to_string(f.compression) +
                  " is not read (only plain and bit-field pictures)");

    std::size_t after = kFileHeader + headerSize;
    if (f.compression == kBitFields) {
      // Headers of 52 bytes and more hold the masks themselves; a 40-byte one is
      // followed by them.
      ByteReader m(data_);
      m.seek(kFileHeader + 40);
      for (std::uint32_t& mask : f.masks) mask = std::uint32_t(m.i32());
      if (m.failed()) return fail("bit-field masks cut short");
      if (headerSize < 52) after = kFileHeader + 40 + 12;
    } else if (f.bits == 16) {
      f.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (f.bits == 32) {
      f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }

    if (f.bits <= 8) {
      const int most = 1 << f.bits;
      if (core || f.paletteSize <= 0 || f.paletteSize > most) f.paletteSize = most;
      const std::size_t entry = core ? 3 : 4;
      // Writers that keep the palette short say so only through where the rows begin.
      if (f.offset > after)
        f.paletteSize =
            int(std::min<std::size_t>(std::size_t(f.paletteSize), (f.offset - after) / entry));
      ByteReader p(data_);
      p.seek(after);
      for (int i = 0; i < f.paletteSize; ++i) {
        ByteSpan c = p.bytes(entry);
        if (p.failed()) return fail("palette cut short");
        f.palette[std::size_t(i)] = {c[0], c[1], c[2]};
      }
    }
    return f;
  }

  Status decode(const BmpFormat& f, Surface& target) {
    const std::uint64_t rowBytes = ((std::uint64_t(f.bits) * std::uint64_t(f.width) + 31) / 32) * 4;
    // The last row needs no padding: some writers leave it out.
    const std::uint64_t need = rowBytes * std::uint64_t(f.height - 1) +
                               (std::uint64_t(f.bits) * std::uint64_t(f.width) + 7) / 8;
    if (f.offset > data_.size() || need > data_.size() - f.offset)
      return fail("pixel rows run past the end of the file (" + std::to_string(need) +
                  " bytes from offset " + std::to_string(f.offset) + ")");
    const Channel red(f.masks[0]), green(f.masks[1]), blue(f.masks[2]);
    Surface out;
    out.resize(int(f.width), int(f.height));
    for (std::int64_t y = 0; y < f.height; ++y) {
      const std::uint8_t* src = data_.data() + f.offset + std::size_t(rowBytes) * std::size_t(y);
      std::uint8_t* dst = out.row(int(f.topDown ? y : f.height - 1 - y));
      for (std::int64_t x = 0; x < f.width; ++x, dst += 3) {
        switch (f.bits) {
          case 1:
          case 4:
          case 8: {
            const std::uint64_t bit = std::uint64_t(x) * std::uint64_t(f.bits);
            const int perByte = 8 / f.bits;
            const int index =
                (src[bit / 8] >> (8 - f.bits - (x % perByte) * f.bits)) & ((1 << f.bits) - 1);
            // An index past the palette is black.
            if (index < f.paletteSize) {
              const auto& c = f.palette[std::size_t(index)];
              dst[0] = c[0];
              dst[1] = c[1];
              dst[2] = c[2];
            }
            break;
          }
          case 16: {
            const std::uint32_t v = loadU16(src + 2 * x);
            dst[0] = blue(v);
            dst[1] = green(v);
            dst[2] = red(v);
            break;
          }
          case 24:
            dst[0] = src[3 * x];
            dst[1] = src[3 * x + 1];
            dst[2] = src[3 * x + 2];
            break;
          case 32: {
            const std::uint32_t v = std::uint32_t(loadI32(src + 4 * x));
            dst[0] = blue(v);
            dst[1] = green(v);
            dst[2] = red(v);
            break;
          }
          default:
            break;
        }
      }
    }
    target = std::move(out);
    return success();
  }

 private:
  Error fail(std::string fault) const {
    return Error{std::string(file_), "", "BMP: " + std::move(fault)};
  }

  ByteSpan data_;
  std::string_view file_;
};

}  // namespace

Status decodeBmpPicture(ByteSpan bmp, Surface& target, std::string_view file) {
  Reader reader(bmp, file);
  Result<BmpFormat> format = reader.format();
  if (!format) return format.error();
  return reader.decode(*format, target);
}

}  // namespace torvan
