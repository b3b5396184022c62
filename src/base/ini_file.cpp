#include "base/ini_file.h"

#include <cstdint>

#include "base/utf8.h"

namespace torvan {

namespace {

bool isBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineSpecial(std::uint8_t c) {
  return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

int hexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int octValue(std::uint8_t c) {
  return c >= '0' && c <= '7' ? c - '0' : -1;
}

// The code point at s[i], advancing i; a byte that does not start a well-formed
// sequence is one U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return std::uint8_t(s[k]); };
  const std::uint8_t lead = b(i);
  std::size_t len = 0;
  char32_t c = 0, min = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    len = 2, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, c = lead & 0x07, min = 0x10000;
  }
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = c << 6 | (b(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

// The UTF-16 units of a code point: escapes and key names count in them.
template <class F>
void forEachUnit(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = nextCodePoint(s, i);
    if (c < 0x10000) {
      f(c);
    } else {
      f(0xD800 + ((c - 0x10000) >> 10));
      f(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
}

void appendUtf8Checked(std::string& out, std::string_view raw) {
  for (std::size_t i = 0; i < raw.size();) appendUtf8(out, nextCodePoint(raw, i));
}

// An escape gives one UTF-16 unit; a lone surrogate has no UTF-8 form.
void appendUnit(std::string& out, char16_t unit) {
  appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

struct Line {
  std::size_t start = 0, length = 0;
  std::size_t equals = std::string_view::npos;  // of the first '=' outside quotes
};

// The next logical line from pos: blank lines and comments skipped, a quoted run and
// a backslash-escaped line break kept inside, a ';' outside quotes ending it (the
// comment is skipped by the next call). False at the end of the data.
bool readLine(std::string_view d, std::size_t& pos, Line& line) {
  const std::size_t n = d.size();
  bool inQuotes = false;
  line.equals = std::string_view::npos;
  std::size_t start = pos;
  while (start < n && isBlank(std::uint8_t(d[start]))) ++start;
  std::size_t i = start;
  while (i < n) {
    char ch = d[i];
    while (!isLineSpecial(std::uint8_t(ch))) {
      if (++i == n) goto done;
      ch = d[i];
    }
    ++i;
    if (ch == '=') {
      if (!inQuotes && line.equals == std::string_view::npos) line.equals = i - 1;
    } else if (ch == '\n' || ch == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!inQuotes) {
        --i;
        goto done;
      }
    } else if (ch == '\\') {
      if (i < n) {
        const char escaped = d[i++];
        if (i < n) {
          const char next = d[i];
          if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
        }
      }
    } else if (ch == '"') {
      inQuotes = !inQuotes;
    } else {  // ';'
      if (i == start + 1) {
        while (i < n && d[i] != '\n' && d[i] != '\r') ++i;
        while (i < n && isBlank(std::uint8_t(d[i]))) ++i;
        start = i;
      } else if (!inQuotes) {
        --i;
        goto done;
      }
    }
  }
done:
  pos = i;
  line.start = start;
  line.length = i - start;
  return line.length > 0;
}

void chopTrailingBlanks(std::string& s, std::size_t limit) {
  while (s.size() > limit && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// A value's text after the '=': quotes and escapes resolved, an unquoted comma
// splitting it into a list, blanks around unquoted items dropped.
IniValue unescapeValue(std::string_view s) {
  static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                         {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                         {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
  IniValue out;
  std::string current;
  bool inQuotes = false, quoted = false, finalChop = true;
  std::size_t i = 0;
  const auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  skipBlanks();
  std::size_t chopLimit = 0;
  while (i < s.size()) {
    const char ch = s[i];
    if (ch == '\\') {
      if (++i >= s.size()) {
        finalChop = false;  // a lone backslash at the very end keeps the blanks before it
        break;
      }
      const char e = s[i++];
      bool named = false;
      for (const auto& code : kEscapes) {
        if (e == code[0]) {
          current += code[1];
          named = true;
          break;
        }
      }
      // Whatever an escape gives stays, blanks included.
      if (named) {
        chopLimit = current.size();
        continue;
      }
      if (e == 'x' || octValue(std::uint8_t(e)) >= 0) {
        // \x takes every hex digit that follows, \N every octal one; the value wraps at
        // 16 bits, and "\x" with no digit gives nothing.
        const bool hex = e == 'x';
        std::uint16_t value = hex ? 0 : std::uint16_t(octValue(std::uint8_t(e)));
        bool any = !hex;
        while (i < s.size()) {
          const int d = hex ? hexValue(std::uint8_t(s[i])) : octValue(std::uint8_t(s[i]));
          if (d < 0) break;
          value = std::uint16_t(value << (hex ? 4 : 3) | d);
          any = true;
          ++i;
        }
        if (any) appendUnit(current, value);
        chopLimit = current.size();
        continue;
      }
      if ((e == '\n' || e == '\r') && i < s.size() && (s[i] == '\n' || s[i] == '\r') && s[i] != e)
        ++i;
      // Any other escaped character is dropped.
      chopLimit = current.size();
      continue;
    }
    if (ch == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipBlanks();
        chopLimit = current.size();
      }
      continue;
    }
    if (ch == ',' && !inQuotes) {
      if (!quoted) chopTrailingBlanks(current, chopLimit);
      out.list = true;
      out.items.push_back(std::move(current));
      current.clear();
      quoted = false;
      ++i;
      skipBlanks();
      chopLimit = 0;
      continue;
    }
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
    appendUtf8Checked(current, s.substr(i, j - i));
    i = j;
  }
  if (!quoted && finalChop) chopTrailingBlanks(current, chopLimit);
  out.items.push_back(std::move(current));
  return out;
}

std::string unescapeKey(std::string_view key) {
  std::string out;
  for (std::size_t i = 0; i < key.size();) {
    if (key[i] == '\\') {
      out += '/';
      ++i;
      continue;
    }
    if (key[i] == '%' && i + 1 < key.size()) {
      const std::size_t first = key[i + 1] == 'U' ? i + 2 : i + 1;
      const std::size_t digits = key[i + 1] == 'U' ? 4 : 2;
      if (first + digits <= key.size()) {
        std::uint16_t unit = 0;
        bool ok = true;
        for (std::size_t k = first; k < first + digits && ok; ++k) {
          const int d = hexValue(std::uint8_t(key[k]));
          ok = d >= 0;
          unit = std::uint16_t(unit << 4 | (ok ? d : 0));
        }
        if (ok) {
          appendUnit(out, unit);
          i = first + digits;
          continue;
        }
      }
    }
    const std::size_t from = i;
    nextCodePoint(key, i);
    appendUtf8Checked(out, key.substr(from, i - from));
  }
  return out;
}

void escapeKey(std::string_view key, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  forEachUnit(key, [&](char32_t u) {
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '_' || u == '-' || u == '.';
    if (u == '/') {
      out += '\\';
    } else if (plain) {
      out += char(u);
    } else if (u <= 0xFF) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += "%U";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[u >> shift & 15];
    }
  });
}

std::string lowerHex(std::uint32_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v);
  return s;
}

// One item in the file's form: C escapes for control characters (a hex digit after a
// \x or \0 escape escaped too, so that it cannot join it), quotes when a comma, ';' or
// '=' is inside or a blank at either end. Binary data is escaped above 0x7E.
void escapeItem(std::string_view item, std::string& out) {
  const bool binary = startsWith(item, "@ByteArray(") || startsWith(item, "@Variant(");
  const std::size_t start = out.size();
  bool needsQuotes = false, escapeHexDigit = false;
  for (std::size_t i = 0; i < item.size();) {
    const char32_t c = nextCodePoint(item, i);
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    if (escapeHexDigit && c < 0x80 && hexValue(std::uint8_t(c)) >= 0) {
      out += "\\x" + lowerHex(c);
      continue;
    }
    escapeHexDigit = false;
    switch (c) {
      case 0:
        out += "\\0";
        escapeHexDigit = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += char(c);
        break;
      default:
        if (c <= 0x1F || (c >= 0x7F && binary)) {
          if (c < 0x10000) {
            out += "\\x" + lowerHex(c);
          } else {
            out += "\\x" + lowerHex(0xD800 + ((c - 0x10000) >> 10));
            out += "\\x" + lowerHex(0xDC00 + ((c - 0x10000) & 0x3FF));
          }
          escapeHexDigit = true;
        } else {
          appendUtf8(out, c);
        }
    }
  }
  if (needsQuotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
    out.insert(out.begin() + std::ptrdiff_t(start), '"');
    out += '"';
  }
}

constexpr std::string_view kDataTags[] = {"@ByteArray(", "@Variant(", "@DateTime(",
                                          "@Rect(",      "@Size(",    "@Point("};

// An item as it comes out when read and written again: typed data stays as it is, text
// is stored again as iniString stores it ("@String(...)" only around a NUL, a leading
// '@' doubled).
std::string normalised(const std::string& item) {
  const std::optional<std::string> text = iniText(IniValue{{item}, false});
  const bool bytes = startsWith(item, "@ByteArray(") && item.back() == ')';
  return text && !bytes ? iniString(*text).items[0] : item;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

IniFile parseIni(ByteSpan bytes) {
  std::string_view d(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (startsWith(d, "\xEF\xBB\xBF")) d.remove_prefix(3);
  IniFile ini;
  IniSection* section = &ini.sections[""];
  std::size_t pos = 0;
  Line line;
  while (readLine(d, pos, line)) {
    const std::string_view text = d.substr(line.start, line.length);
    if (text.front() == '[') {
      std::size_t close = text.find(']');
      if (close == std::string_view::npos) {
        if (ini.damage.empty())
          ini.damage = "the section header \"" + std::string(text) + "\" has no ']'";
        close = text.size();
      }
      const std::string_view name = trimmed(text.substr(1, close - 1));
      if (equalsNoCase(name, "general"))
        section = &ini.sections[""];
      else if (equalsNoCase(name, "%general"))
        section = &ini.sections[std::string(name.substr(1))];
      else
        section = &ini.sections[unescapeKey(name)];
      continue;
    }
    if (line.equals == std::string_view::npos) continue;  // not a key: not kept
    const std::string key = unescapeKey(trimmed(d.substr(line.start, line.equals - line.start)));
    const std::size_t valueStart = line.equals + 1;
    (*section)[key] = unescapeValue(d.substr(valueStart, line.start + line.length - valueStart));
  }
  return ini;
}

std::string formatIni(const IniFile& ini) {
  // A value's full name is "section/key", and the file places it by its first '/': a
  // key of [General] such as "lumo\Clear" goes to [lumo], a section named "a\b" gives
  // [a] the key "b\...". Where that meets a key the section holds itself, its own wins.
  std::map<std::string, IniSection> sections;
  std::vector<std::pair<std::string, const std::pair<const std::string, IniValue>*>> moved;
  for (const auto& [name, keys] : ini.sections) {
    for (const auto& entry : keys) {
      const std::string full = name.empty() ? entry.first : name + "/" + entry.first;
      const std::size_t slash = full.find('/');
      const std::string section = slash == std::string::npos ? "" : full.substr(0, slash);
      if (section == name && (slash == std::string::npos || !name.empty()))
        sections[name].insert(entry);
      else
        moved.emplace_back(full, &entry);
    }
  }
  for (const auto& [full, entry] : moved) {
    const std::size_t slash = full.find('/');
    sections[full.substr(0, slash)].emplace(full.substr(slash + 1), entry->second);
  }
  std::string out;
  bool first = true;
  for (const auto& [name, keys] : sections) {
    if (keys.empty()) continue;
    if (!first) out += '\n';
    first = false;
    std::string header;
    escapeKey(name, header);
    if (header.empty())
      out += "[General]";
    else if (equalsNoCase(header, "general"))
      out += "[%General]";
    else
      out += "[" + header + "]";
    out += '\n';
    for (const auto& [key, value] : keys) {
      escapeKey(key, out);
      out += '=';
      if (value.list && value.items.empty()) {
        out += "@Invalid()";
      } else if (value.list) {
        for (std::size_t i = 0; i < value.items.size(); ++i) {
          if (i) out += ", ";
          escapeItem(normalised(value.items[i]), out);
        }
      } else {
        escapeItem(value.items.empty() ? std::string() : normalised(value.items[0]), out);
      }
      out += '\n';
    }
  }
  return out;
}

IniValue iniString(std::string_view utf8) {
  // A leading '@' would read as a type tag, and a NUL inside only survives tagged.
  if (utf8.find('\0') != std::string_view::npos)
    return IniValue{{"@String(" + std::string(utf8) + ")"}, false};
  if (startsWith(utf8, "@")) return IniValue{{"@" + std::string(utf8)}, false};
  return IniValue{{std::string(utf8)}, false};
}

std::optional<std::string> iniText(const IniValue& value) {
  if (value.list) {
    std::string joined;
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      const std::string& item = value.items[i];
      // A typed item makes the whole list data rather than text.
      if (startsWith(item, "@") && !startsWith(item, "@@")) return std::string();
      if (i) joined += ',';
      joined += startsWith(item, "@@") ? item.substr(1) : item;
    }
    return joined;
  }
  if (value.items.empty()) return std::nullopt;
  const std::string& s = value.items[0];
  if (!startsWith(s, "@")) return s;
  if (startsWith(s, "@@")) return s.substr(1);
  if (s.back() == ')') {
    for (std::string_view tag : {"@ByteArray(", "@String("})
      if (startsWith(s, tag)) return s.substr(tag.size(), s.size() - tag.size() - 1);
    if (s == "@Invalid()") return std::nullopt;
    for (std::string_view tag : kDataTags)
      if (startsWith(s, tag)) return std::nullopt;  // data, not text
  }
  return s;
}

}  // namespace torvan
