/*
 * Turns one translated UTF-8 line into styled text runs, a list of engine tags placed by character
 * position, and a list of unrecognised tags. parseMarkup reads the line once from left to right,
 * and its append step joins each piece onto the last run while the italic and colour settings stay
 * the same. Tag positions count code points through countCharacters, so a tag's position matches
 * the reveal count that the layout uses. withInsertedValues puts values into the translation
 * before it is parsed.
 */
#include "text/translation_markup.h"

#include <charconv>

namespace torvan {

namespace {

// Only `text` is folded to lower case. The prefixes must already be lower case: "COL 3" matches
// "col".
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

// The original's bracket tags that keep their meaning in a translation.
constexpr std::string_view kEngineTags[] = {"col",  "wait", "delay", "voice ", "gra",
                                            "clrb", "?",    "$",     "1",      "2"};

constexpr std::string_view kFullWidthDollar = "\xEF\xBC\x84";  // ＄ in UTF-8

}  // namespace

std::string withInsertedValues(std::string_view text, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t close = text.find(']', i);
    // Values are used in order, and any "[?" tags left after the values run out stay as written.
    // With {"7"}, "[?a] and [?b]" becomes "7 and [?b]". A "[?" with no closing bracket is copied
    // as it is.
    if (next < values.size() && text.substr(i, 2) == "[?" && close != std::string_view::npos) {
      out += values[next++];
      i = close + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts as one.
std::size_t countCharacters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

MarkedText parseMarkup(std::string_view text, int colour, const NameSource& names) {
  MarkedText out;
  bool italic = false;
  std::size_t characters = 0;
  // A new run starts only when italics or colour differ from the last run, so consecutive pieces
  // with the same style are merged.
  auto append = [&](std::string_view piece) {
    if (out.runs.empty() || out.runs.back().italic != italic || out.runs.back().colour != colour)
      out.runs.push_back({"", italic, colour});
    out.runs.back().text += piece;
    characters += countCharacters(piece);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '[') {
      const std::size_t close = text.find(']', i);
      // An unclosed bracket sends the rest of the line to `unknown` and ends parsing, so no text
      // after it is shown.
      if (close == std::string_view::npos) {
        out.unknown.emplace_back(text.substr(i));
        break;
      }
      const std::string_view tag = text.substr(i, close - i + 1);
      const std::string_view body = tag.substr(1, tag.size() - 2);
      i = close + 1;
      // Italic tags only change the style of later runs. They are never recorded as tags.
      if (body == "i" || body == "I") {
        italic = true;
      } else if (body == "/i" || body == "/I") {
        italic = false;
      } else if (startsWithNoCase(body, "col")) {
        int n = 0;
        std::string_view arg = body.substr(3);
        while (!arg.empty() && arg[0] == ' ') arg.remove_prefix(1);
        // If there is no number, n stays 0. Only the low three bits are kept, so "[col 9]" selects
        // colour 1.
        std::from_chars(arg.data(), arg.data() + arg.size(), n);
        colour = n & 7;
        out.tags.push_back({characters, std::string(tag)});
      } else {
        bool known = false;
        // Any body that begins with one of these words is accepted, with letters compared
        // case-insensitively, so "[12]" matches "1".
        for (std::string_view word : kEngineTags) known = known || startsWithNoCase(body, word);
        if (known)
          out.tags.push_back({characters, std::string(tag)});
        else
          out.unknown.emplace_back(tag);
      }
      continue;
    }
    // Takes "%" and any digits after it. A lone "%" is recorded as "%".
    if (c == '%') {
      std::size_t n = i + 1;
      while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
      out.tags.push_back({characters, std::string(text.substr(i, n - i))});
      i = n;
      continue;
    }
    // Ruby is dropped together with its contents. An unclosed "<" drops the rest of the line.
    if (c == '<') {
      const std::size_t close = text.find('>', i);
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    // A full-width dollar sign followed by a full-width digit. The digit's third byte runs from
    // 0x90 to 0x99, so n is the digit from 0 to 9.
    if (text.substr(i, 3) == kFullWidthDollar && i + 6 <= text.size() &&
        text.substr(i + 3, 2) == "\xEF\xBC" && static_cast<unsigned char>(text[i + 5]) >= 0x90 &&
        static_cast<unsigned char>(text[i + 5]) <= 0x99) {
      const int n = static_cast<unsigned char>(text[i + 5]) - 0x90;
      // The name is counted like text, so the positions of later tags include the name's length.
      append(names ? names(n) : std::string("WWWWWWWW"));
      i += 6;
      continue;
    }
    // Copies a whole UTF-8 sequence so that a run never splits a code point.
    std::size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
      ++len;
    append(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace torvan
