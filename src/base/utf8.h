// Writing code points as UTF-8, for the edges where engine text meets the outside
// (settings files, font names, the conversion tables).
#pragma once

#include <string>
#include <string_view>

namespace torvan {

// Appends `c` as one UTF-8 sequence. The caller passes a scalar value: no surrogate,
// nothing past U+10FFFF.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// `text` with A–Z lowered and every other byte as it was: for names compared without
// case (file extensions, font families) whatever the C locale says.
inline std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace torvan
