/*
 * Converts between CP932 and UTF-8 by table lookup, one character at a time, stopping at the first
 * one that has no mapping. Decoding looks each byte up in a single-byte table that either maps it
 * or marks it as a lead byte, whose pair is then looked up in a double-byte table. Encoding checks
 * each UTF-8 sequence and binary-searches a table of Unicode and CP932 pairs.
 */
#include "base/cp932_tables.h"

#include <algorithm>
#include <cstdint>

#include "base/utf8.h"

namespace torvan {

namespace {

#include "cp932_table.inc"

// One well-formed UTF-8 sequence at the start of `s` (no overlong forms, surrogates or
// values past U+10FFFF); its length, 0 when there is none.
int decodeUtf8(std::string_view s, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(0);
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 upward only values past
  // U+10FFFF, so they count as no sequence.
  const int n = b < 0x80                ? 1
                : b >= 0xC2 && b < 0xE0 ? 2
                : b >= 0xE0 && b < 0xF0 ? 3
                : b >= 0xF0 && b < 0xF5 ? 4
                                        : 0;
  if (n == 0 || s.size() < std::size_t(n)) return 0;
  c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // Example: E3 81 82 builds 0x03, then 0xC1, then 0x3042, which is at least 0x800 and is kept; E0
  // 80 80 builds 0, below 0x800, and is refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return n;
}

}  // namespace

bool cp932ToUtf8ByTable(std::string_view& in, std::string& out) {
  std::size_t i = 0;
  bool good = true;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    std::uint16_t c = kCp932Single[b];
    int length = 1;
    if (c == kCp932Lead) {
      // A missing trail byte counts as 0, so a lead byte at the end of the input, like a trail
      // below 0x40, gives kCp932None and stops with `in` at the lead byte. Trails 0x40 to 0xFF
      // index 0 to 191 in the lead's row of 192.
      const auto t = i + 1 < in.size() ? static_cast<unsigned char>(in[i + 1]) : 0;
      c = t >= 0x40 ? kCp932Double[(b - kCp932FirstLead) * 192 + (t - 0x40)] : kCp932None;
      length = 2;
    }
    if (c == kCp932None) {
      good = false;
      break;
    }
    appendUtf8(out, c);
    i += std::size_t(length);
  }
  in.remove_prefix(i);
  return good;
}

bool utf8ToCp932ByTable(std::string_view& in, std::string& out) {
  std::size_t i = 0;
  bool good = true;
  while (i < in.size()) {
    char32_t c = 0;
    const int length = decodeUtf8(in.substr(i), c);
    if (length == 0) {
      good = false;
      break;
    }
    if (c < 0x80) {
      out += char(c);
    } else {
      const auto* end = std::end(kCp932Encode);
      // lower_bound needs kCp932Encode sorted by its Unicode column.
      const auto* at =
          std::lower_bound(std::begin(kCp932Encode), end, c,
                           [](const std::uint16_t(&pair)[2], char32_t u) { return pair[0] < u; });
      if (at == end || (*at)[0] != c) {
        good = false;
        break;
      }
      // Double-byte codes are written lead byte first.
      if ((*at)[1] > 0xFF) out += char((*at)[1] >> 8);
      out += char((*at)[1] & 0xFF);
    }
    i += std::size_t(length);
  }
  in.remove_prefix(i);
  return good;
}

}  // namespace torvan
