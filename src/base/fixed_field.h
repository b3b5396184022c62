// NUL-terminated text in a field of fixed width, as saves and the engine's name fields
// keep it.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace torvan {

template <std::size_t N>
std::string fieldString(const std::array<char, N>& field) {
  return std::string(field.data(), strnlen(field.data(), N));
}
// Keeps at most N - 1 bytes and ends the field with zeros.
template <std::size_t N>
void setField(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  text.copy(field.data(), std::min(text.size(), N - 1));
}

}  // namespace torvan
