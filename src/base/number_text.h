// Numbers as scripts and data scenarios write them: decimal text inside a line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvan {

// Reads a decimal integer with an optional sign after leading blanks; stops at the
// first other byte. No digits reads as 0; values past the 32-bit range are held at its
// edge instead of wrapping.
inline int parseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t n = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n = n * 10 + (text[i++] - '0');
    if (n > INT32_MAX) n = INT32_MAX;
  }
  return static_cast<int>(negative ? -n : n);
}

// Up to N comma-separated numbers (blanks before each allowed); a missing or empty one
// keeps its default, so "2" and "2,16" both read as their writers mean them.
template <std::size_t N>
std::array<int, N> parseNumberList(std::string_view text, std::array<int, N> values) {
  std::size_t i = text.find_first_not_of(" \t");
  for (std::size_t k = 0; k < N && i != std::string_view::npos && i < text.size(); ++k) {
    const std::size_t comma = text.find(',', i);
    const std::string_view field =
        text.substr(i, comma == std::string_view::npos ? comma : comma - i);
    if (field.find_first_not_of(" \t") != std::string_view::npos) values[k] = parseNumber(field);
    if (comma == std::string_view::npos) break;
    i = comma + 1;
  }
  return values;
}

}  // namespace torvan
