// The lines of a data scenario: Shift-JIS text whose lines each end with a 0 byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace torvan {

// Every line, in order: the last one may lack its 0 byte, and a carriage return left at
// the end of a line (data written with Windows line ends) is not part of it.
inline std::vector<std::string_view> splitDataLines(std::span<const std::uint8_t> data) {
  std::vector<std::string_view> lines;
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t end = std::min(text.find('\0', p), text.size());
    std::string_view line = text.substr(p, end - p);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    p = end + 1;
  }
  return lines;
}

}  // namespace torvan
