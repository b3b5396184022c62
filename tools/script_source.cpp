#include "script_source.h"

#include <cstdio>

#include "base/sjis.h"

namespace torvan::tool {

namespace {

// What the player's interpreter can hold: its line buffer and its scenario buffer.
constexpr std::size_t kPlayerLineLimit = 2047;
constexpr std::size_t kPlayerScenarioLimit = 262144;

// Decodes the UTF-8 sequence at `at`; returns its length, 0 when it is malformed.
std::size_t utf8Sequence(std::string_view s, std::size_t at, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[at]);
  std::size_t len = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
  if (len == 0 || at + len > s.size()) return 0;
  cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[at + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  return len;
}

// The column, counted in characters from 1, of the byte at `at`.
std::size_t columnOf(std::string_view line, std::size_t at) {
  std::size_t column = 1;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// Says which character of a line that failed to convert is at fault.
std::string describeBadCharacter(std::string_view line) {
  std::size_t column = 1;
  for (std::size_t at = 0; at < line.size(); ++column) {
    char32_t cp = 0;
    std::size_t len = utf8Sequence(line, at, cp);
    if (len == 0) return "column " + std::to_string(column) + ": invalid UTF-8";
    std::string_view ch = line.substr(at, len);
    if (!utf8ToSjis(ch)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
      return "column " + std::to_string(column) + ": character '" + std::string(ch) + "' (" + code +
             ") has no Shift-JIS (CP932) form";
    }
    at += len;
  }
  return "text has no Shift-JIS (CP932) form";
}

}  // namespace

Result<Bytes> compileSource(const std::string& path, std::string_view text,
                            std::vector<Error>& warnings) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Bytes out;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string where = "line " + std::to_string(lineNo);
    if (line.find('\0') != std::string_view::npos)
      return Error{path, where, "NUL character (it would end the line early)"};
    // A CR left in a line would reach the player as a character of the text; it comes
    // from classic Mac line ends or a CRLF converted twice ("\r\r\n").
    if (std::size_t cr = line.find('\r'); cr != std::string_view::npos)
      return Error{path, where,
                   "column " + std::to_string(columnOf(line, cr)) +
                       ": CR character (lines end in LF or CRLF)"};
    auto sjis = utf8ToSjis(line);
    if (!sjis) return Error{path, where, describeBadCharacter(line)};
    if (sjis->size() > kPlayerLineLimit)
      warnings.push_back(Error{path, where,
                               std::to_string(sjis->size()) +
                                   " bytes long; the player reads at most " +
                                   std::to_string(kPlayerLineLimit) + " bytes of a line"});
    out.insert(out.end(), sjis->begin(), sjis->end());
    out.push_back(0);
  }
  if (out.size() > kPlayerScenarioLimit)
    warnings.push_back(Error{path, "",
                             std::to_string(out.size()) +
                                 " bytes compiled; the player holds at most " +
                                 std::to_string(kPlayerScenarioLimit) + " bytes of a scenario"});
  return out;
}

std::string decompileEntry(ByteSpan entry, bool& damaged) {
  std::string out;
  std::size_t start = 0;
  damaged = false;
  while (start < entry.size()) {
    std::size_t end = start;
    while (end < entry.size() && entry[end] != 0) ++end;
    std::string line = sjisToUtf8(
        std::string_view(reinterpret_cast<const char*>(entry.data()) + start, end - start));
    // CP932 has no U+FFFD of its own, so one in the output marks bytes that did not decode.
    if (line.find("\xEF\xBF\xBD") != std::string::npos) damaged = true;
    out += line;
    if (end < entry.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace torvan::tool
