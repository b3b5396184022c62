/*
 * Reads raw scenario bytes as lines ending at 0 bytes and sorts them by their first byte.
 * visibleLines lists each line a player can see (text, speaker, choice or title) with its byte
 * offset and a running page number. dataScenarioNames gives a fixed set of names plus any named by
 * a roll command. choiceDisplayText gives the text a choice shows.
 */
#include "text/translation_lines.h"

#include <cstring>
#include <string_view>

namespace torvan {

namespace {

constexpr std::string_view kPageMark = "\x81\xA5";   // ▼
constexpr std::string_view kClearMark = "\x81\xA4";  // ▽
constexpr std::string_view kDollar = "\x81\x90";     // ＄

// Folds only ASCII capitals in text, so prefix must already be lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A command word followed by the end of the line or a space.
bool isCommand(std::string_view body, std::string_view word) {
  // "select" matches "SELECT" and "select 1" but not "selection".
  return startsWithNoCase(body, word) && (body.size() == word.size() || body[word.size()] == ' ');
}

}  // namespace

// Cuts from the first '(' through the next ')', so "Go (a) on" becomes "Go  on"; with no ')',
// everything from '(' on is dropped.
std::string choiceDisplayText(std::string_view raw) {
  const std::size_t open = raw.find('(');
  if (open == std::string_view::npos) return std::string(raw);
  const std::size_t close = raw.find(')', open);
  std::string text(raw.substr(0, open));
  if (close != std::string_view::npos) text += raw.substr(close + 1);
  return text;
}

std::vector<std::string> dataScenarioNames(const std::vector<ByteSpan>& scenarios) {
  std::vector<std::string> out{"map",   "seltree",      "view",    "sys_scene",
                               "sroll", "sys_flashbak", "endroll", "effect"};
  for (ByteSpan scenario : scenarios) {
    const auto* base = reinterpret_cast<const char*>(scenario.data());
    for (std::size_t p = 0; p < scenario.size();) {
      const void* zero = std::memchr(base + p, 0, scenario.size() - p);
      const std::size_t end =
          zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - base) : scenario.size();
      const std::string_view line(base + p, end - p);
      p = end + 1;
      // substr(6) skips the prefix byte and "roll ", and the size check keeps empty names out.
      // Names are lower-cased and may repeat.
      if (line.size() > 6 && (line[0] == '*' || line[0] == '@') &&
          startsWithNoCase(line.substr(1), "roll ")) {
        std::string name(line.substr(6));
        for (char& c : name)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(name);
      }
    }
  }
  return out;
}

std::vector<VisibleLine> visibleLines(ByteSpan scenario) {
  std::vector<VisibleLine> out;
  const auto* base = reinterpret_cast<const char*>(scenario.data());
  const std::size_t size = scenario.size();
  // The page number rises at select, win_close, '\\', '~' and '+' lines, and after a text line
  // holding a page or clear mark, so that text line keeps the page it began on.
  int page = 0;
  bool inSelect = false;
  for (std::size_t p = 0; p < size;) {
    const void* zero = std::memchr(base + p, 0, size - p);
    const std::size_t end =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - base) : size;
    const std::string_view line(base + p, end - p);
    const auto offset = static_cast<std::int32_t>(p);
    p = end + 1;
    // Two 0 bytes in a row make an empty line, which is skipped.
    if (line.empty()) continue;
    const std::string_view body = line.substr(1);
    switch (line[0]) {
      case ':':
      case ';':
      case '!':
      case '=':
        continue;
      case '}':
        inSelect = false;
        continue;
      case '{':
        // Choices count only inside a select block. A body starting with ':' is left out, and so
        // is one that shows nothing once choiceDisplayText has run.
        if (inSelect && !body.empty() && body[0] != ':' && !choiceDisplayText(body).empty())
          out.push_back({VisibleKind::Choice, offset, choiceDisplayText(body), page});
        continue;
      case '*':
      case '@':
        if (isCommand(body, "select")) {
          inSelect = true;
          ++page;
        } else if (startsWithNoCase(body, "title ") && body.size() > 6) {
          out.push_back({VisibleKind::Title, offset, std::string(body.substr(6)), page});
        } else if (isCommand(body, "win_close")) {
          ++page;
        }
        continue;
      case '>':
        // A speaker given by a name sequence has no fixed text and is left out.
        if (!body.empty() && body.substr(0, 2) != kDollar)
          out.push_back({VisibleKind::Speaker, offset, std::string(body), page});
        continue;
      case '\\':
      case '~':
      case '+':
        ++page;
        continue;
      default:
        // Any other line is text and is kept whole, including its first byte.
        out.push_back({VisibleKind::Text, offset, std::string(line), page});
        if (line.find(kPageMark) != std::string_view::npos ||
            line.find(kClearMark) != std::string_view::npos)
          ++page;
    }
  }
  return out;
}

}  // namespace torvan
