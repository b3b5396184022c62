// The dumps' numbers are written without std::to_chars (the WebAssembly build's library has
// none for doubles) and must still read exactly as it writes them, or the native and the
// WebAssembly dumps of one game differ.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>

#include "core/json_text.h"

namespace torvan {
namespace {

std::string viaToChars(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general);
  return ec == std::errc() ? std::string(buf, end) : "";
}

TEST(JsonNumber, SameTextAsToChars) {
  const double table[] = {0.0,
                          -0.0,
                          1.0,
                          100.0,
                          0.1,
                          1.0 / 3,
                          2.5e-5,
                          1e-4,
                          123456,
                          1e16,
                          1e21,
                          0.3,
                          -7.25,
                          65535.5,
                          5e-324,
                          1.7976931348623157e308,
                          std::numeric_limits<double>::min(),
                          0x1p52,
                          0x1p-1022 + 0x1p-1074,
                          9007199254740993.0};
  for (double d : table) EXPECT_EQ(shortestNumber(d), viaToChars(d)) << d;
  // Random bit patterns reach every exponent, and random small fractions the values the
  // dumps hold (volumes, positions, progress).
  std::mt19937_64 random(7);
  for (int i = 0; i < 50000; ++i) {
    double d = std::bit_cast<double>(random());
    if (i % 2) d = double(random() % 100000) / double(1 + random() % 1000);
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(shortestNumber(d), viaToChars(d)) << std::hexfloat << d;
  }
}

TEST(JsonNumber, DumpsWriteThemInPlace) {
  EXPECT_EQ(jsonText(Json{{"a", 0.5}, {"c", std::nan("")}}),
            "{\n    \"a\": 0.5,\n    \"c\": null\n}\n");
}

}  // namespace
}  // namespace torvan
