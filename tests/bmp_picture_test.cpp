// BMP files as paint programs write them: every depth, both row orders, the old core
// header, bit fields; and the damaged files that must fail without touching the target.
#include "archive/bmp_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace torvan {
namespace {

using Bgr = std::array<std::uint8_t, 3>;

// One BMP to build: writeBmp lays its fields out in file order, and the damaged-file cases patch
// those fields by byte offset, so this layout fixes the offsets they use.
struct BmpSpec {
  int width = 2;
  int height = 2;  // negative: top row first
  int bits = 24;
  int compression = 0;
  // When set, the 12-byte core header is written, with 16-bit width and height and 3-byte palette
  // entries, instead of the 40-byte header with 4-byte entries.
  bool core = false;
  std::vector<Bgr> palette;
  std::array<std::uint32_t, 3> masks{};  // with compression 3
  // The pixel rows as stored (each row's bytes; padding is added).
  std::vector<Bytes> rows;
};

// Builds the file from a BmpSpec. The pixel offset counts the 14-byte file header, the info
// header, the three masks and the palette: with 8 bits and four colours it is 14 + 40 + 0 + 16 =
// 70, and with the core header it is 14 + 12 + 0 + 12 = 38. The file size and the reserved field
// are left at 0.
Bytes writeBmp(const BmpSpec& s) {
  const int headerSize = s.core ? 12 : 40;
  const int maskBytes = s.compression == 3 ? 12 : 0;
  const int paletteBytes = int(s.palette.size()) * (s.core ? 3 : 4);
  const int offset = 14 + headerSize + maskBytes + paletteBytes;
  ByteWriter out;
  out.u8('B');
  out.u8('M');
  out.i32(0);
  out.i32(0);
  out.i32(offset);
  out.i32(headerSize);
  if (s.core) {
    out.u16(std::uint16_t(s.width));
    out.u16(std::uint16_t(s.height));
    out.u16(1);
    out.u16(std::uint16_t(s.bits));
  } else {
    // With the 40-byte header these land at byte 18 (width), 22 (height), 28 (bits) and 30
    // (compression), the offsets the damaged-file cases patch.
    out.i32(s.width);
    out.i32(s.height);
    out.u16(1);
    out.u16(std::uint16_t(s.bits));
    out.i32(s.compression);
    // Image size 0, then the two resolution fields, the palette count and the important-colour
    // count.
    out.i32(0);
    out.i32(2835);
    out.i32(2835);
    out.i32(int(s.palette.size()));
    out.i32(0);
  }
  // The masks follow the header directly, and only with compression 3; the offset above already
  // counts their 12 bytes.
  if (s.compression == 3)
    for (std::uint32_t m : s.masks) out.i32(std::int32_t(m));
  for (const Bgr& c : s.palette) {
    out.u8(c[0]);
    out.u8(c[1]);
    out.u8(c[2]);
    if (!s.core) out.u8(0);
  }
  for (const Bytes& row : s.rows) {
    out.bytes(row);
    // Pads each row to a multiple of 4 bytes: a 9-byte row of three 24-bit pixels gets 3 zero
    // bytes.
    for (std::size_t p = row.size(); p % 4 != 0; ++p) out.u8(0);
  }
  return out.take();
}

// Reads a decoded pixel as 3 bytes per pixel in blue, green, red order, the same order as the Bgr
// constants below.
Bgr at(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

constexpr Bgr kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

TEST(BmpPicture, ReadsEveryDepthInBothRowOrders) {
  struct Case {
    const char* name;
    BmpSpec spec;
    // The decoded picture, top row first: (0,0) (1,0) (0,1) (1,1).
    std::array<Bgr, 4> pixels;
  };
  const std::vector<Bgr> palette = {kRed, kGreen, kBlue, kWhite};
  // Every case decodes to the same 2x2 picture, and stored rows run bottom first unless the height
  // is negative. In 4 bits the stored byte 0x23 of the bottom row gives palette index 2 (blue) to
  // the left pixel and 3 (white) to the right.
  const Case cases[] = {
      {"24 bits, bottom row first",
       {2, 2, 24, 0, false, {}, {}, {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"24 bits, top row first",
       {2, -2, 24, 0, false, {}, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"8 bits", {2, 2, 8, 0, false, palette, {}, {{2, 3}, {0, 1}}}, {kRed, kGreen, kBlue, kWhite}},
      {"8 bits, index past the palette is black",
       {2, 2, 8, 0, false, palette, {}, {{2, 200}, {0, 1}}},
       {kRed, kGreen, kBlue, kBlack}},
      {"4 bits", {2, 2, 4, 0, false, palette, {}, {{0x23}, {0x01}}}, {kRed, kGreen, kBlue, kWhite}},
      {"1 bit",
       {2, 2, 1, 0, false, {kBlack, kWhite}, {}, {{0x40}, {0x80}}},
       {kWhite, kBlack, kBlack, kWhite}},
      {"core header",
       {2, 2, 8, 0, true, palette, {}, {{2, 3}, {0, 1}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"16 bits 5-5-5",
       {2, 2, 16, 0, false, {}, {}, {{0x1F, 0x00, 0xFF, 0x7F}, {0x00, 0x7C, 0xE0, 0x03}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"16 bits 5-6-5 bit fields",
       {2,
        2,
        16,
        3,
        false,
        {},
        {0xF800, 0x07E0, 0x001F},
        {{0x1F, 0x00, 0xFF, 0xFF}, {0x00, 0xF8, 0xE0, 0x07}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"32 bits",
       {2,
        2,
        32,
        0,
        false,
        {},
        {},
        {{255, 0, 0, 0, 255, 255, 255, 0}, {0, 0, 255, 0, 0, 255, 0, 0}}},
       {kRed, kGreen, kBlue, kWhite}},
      {"32 bits, red and blue fields swapped",
       {2,
        2,
        32,
        3,
        false,
        {},
        {0x000000FF, 0x0000FF00, 0x00FF0000},
        {{0, 0, 255, 0, 255, 255, 255, 0}, {255, 0, 0, 0, 0, 255, 0, 0}}},
       {kRed, kGreen, kBlue, kWhite}},
  };
  // In the 5-5-5 case the little-endian word 0x7C00 is all red and 0x7FFF is white, so a 5-bit
  // maximum of 31 has to come out as 255.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    ASSERT_TRUE(decodeBmpPicture(writeBmp(c.spec), s).ok());
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 2);
    EXPECT_EQ(at(s, 0, 0), c.pixels[0]);
    EXPECT_EQ(at(s, 1, 0), c.pixels[1]);
    EXPECT_EQ(at(s, 0, 1), c.pixels[2]);
    EXPECT_EQ(at(s, 1, 1), c.pixels[3]);
  }

  // The last row may come without its padding.
  Bytes unpadded = writeBmp({3, 1, 24, 0, false, {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  // Drops the 3 padding bytes of the only row (9 pixel bytes plus 3), so the file ends exactly at
  // the last pixel.
  unpadded.resize(unpadded.size() - 3);
  Surface s;
  ASSERT_TRUE(decodeBmpPicture(unpadded, s).ok());
  EXPECT_EQ(at(s, 2, 0), (Bgr{7, 8, 9}));
}

TEST(BmpPicture, DamagedFilesFailNamingTheFileAndLeaveTheTarget) {
  // A 70-byte 2x2 file: 54 bytes of headers, then two rows of 6 pixel bytes, each padded to 8.
  // Every case below damages it.
  const Bytes good =
      writeBmp({2, 2, 24, 0, false, {}, {}, {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}});
  struct Case {
    const char* name;
    Bytes data;
  };
  // Copies the good file and overwrites bytes starting at offset at; values are little-endian, so
  // {0, 0, 0, 0x40} at 22 writes the height 0x40000000.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    Bytes b = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    return b;
  };
  // Cutting 7 bytes leaves one byte of the second row, more than the two padding bytes a last row
  // may lack. 0x80000000 is the one height whose negation does not fit in a signed 32-bit int.
  const Case cases[] = {
      {"empty", {}},
      {"not BM", patched(0, {'P', 'K'})},
      {"cut in the header", Bytes(good.begin(), good.begin() + 30)},
      {"cut in the rows", Bytes(good.begin(), good.end() - 7)},
      {"zero width", patched(18, {0, 0, 0, 0})},
      {"huge height", patched(22, {0, 0, 0, 0x40})},
      {"most negative height", patched(22, {0, 0, 0, 0x80})},
      {"unknown header size", patched(14, {20, 0, 0, 0})},
      {"header larger than the file", patched(14, {0, 1, 0, 0})},
      {"run-length", patched(30, {1, 0, 0, 0})},
      {"bit fields at 24 bits", patched(30, {3, 0, 0, 0})},
      {"depth 7", patched(28, {7, 0})},
      {"rows past the end", patched(10, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"palette past the end", writeBmp({2, 2, 8, 0, false, {}, {}, {}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target starts as a 1x1 picture of (9, 8, 7); after a failed decode both its size and its
    // pixel must be unchanged.
    Surface target;
    target.resize(1, 1);
    target.fill(9, 8, 7);
    // The third argument is the file name the returned error has to carry.
    Status st = decodeBmpPicture(c.data, target, "game/panic.bmp");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().file, "game/panic.bmp");
    EXPECT_EQ(target.width, 1);
    EXPECT_EQ(at(target, 0, 0), (Bgr{9, 8, 7}));
  }
}

}  // namespace
}  // namespace torvan
