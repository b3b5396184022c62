/*
 * Matches the log's rows back to lines of a translation pack by their text alone. Each pack line
 * is turned into the text the log would hold for it (loggedLineText). entriesByLoggedText files
 * those texts, and lines carrying a read-time value become patterns that loggedValues matches.
 * keptLoggedEntries rebuilds that index only when the player's names change, because names are
 * written into the texts. translatedLog then walks the log, joining up to eight text rows at a
 * time and keeping the longest run that matches.
 */
#include "text/translated_log.h"

#include <algorithm>
#include <unordered_map>

#include "base/sjis.h"
#include "text/page_text.h"

namespace torvan {

namespace {

// The marks that end a text line's output (▼ page wait, ▽ new page, 〓 line wait) and the
// name sequence's ＄, as the scenario writes them.
constexpr std::string_view kMarks[] = {"\x81\xA5", "\x81\xA4", "\x81\xAC"};
constexpr std::string_view kDollar = "\x81\x90";

// The longest run of rows one line may take: a line buffer's worth of text wraps into
// no more.
constexpr int kMostRows = 8;

// Without a name source, a name leaves nothing. A name with no Shift-JIS form yields nothing,
// which leaves the whole line unmatched.
std::optional<std::string> nameText(const NameSource& names, int n) {
  if (!names) return std::string();
  auto sjis = utf8ToSjis(names(n));
  if (!sjis) return std::nullopt;
  return *sjis;
}

// Steps one character at a time and keeps only what the log would keep, so inserted names are
// filtered like scenario text.
void appendLogged(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len =
        isSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (isLoggedCharacter(text.substr(i, len))) out += text.substr(i, len);
    i += len;
  }
}

std::array<std::string, 10> namesOf(const NameSource& names) {
  std::array<std::string, 10> out;
  if (names)
    for (int n = 0; n < 10; ++n) out[std::size_t(n)] = names(n);
  return out;
}

}  // namespace

// When two entries share a logged text, the first one stays, because emplace leaves an existing
// key alone.
LoggedEntries entriesByLoggedText(const TranslationPack& pack, const NameSource& names) {
  LoggedEntries out;
  out.names = namesOf(names);
  for (const auto& [key, entry] : pack.lines) {
    if (entry.fuzzy || entry.translation.empty()) continue;
    if (entry.comment == "choice" || entry.comment == "title") continue;
    auto sjis = utf8ToSjis(entry.original);
    if (!sjis) continue;
    auto logged = loggedLineText(*sjis, names);
    if (!logged || logged->empty()) continue;
    if (logged->find(kLoggedValue) == std::string::npos)
      out.exact.emplace(std::move(*logged), &entry);
    else
      out.patterns.emplace_back(std::move(*logged), &entry);
  }
  return out;
}

const LoggedEntries& keptLoggedEntries(std::optional<LoggedEntries>& kept,
                                       const TranslationPack& pack, const NameSource& names) {
  // Names are written into the texts, so a change to any of the ten rebuilds the index.
  if (!kept || kept->names != namesOf(names)) kept = entriesByLoggedText(pack, names);
  return *kept;
}

std::optional<std::string> loggedLineText(std::string_view line, const NameSource& names) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    const std::string_view rest = line.substr(i);
    // A sequence such as "%12" leaves nothing, because the percent sign and all its digits are
    // skipped.
    if (c == '%') {
      ++i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
      continue;
    }
    if (c == '[' || c == '<') {
      // An unclosed tag swallows the rest of the line. Angle tags leave nothing, and square ones
      // leave only a value mark or a name.
      const std::size_t close = line.find(c == '[' ? ']' : '>', i);
      const std::string_view body = line.substr(
          i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
      i = close == std::string_view::npos ? line.size() : close + 1;
      if (c == '<') continue;
      if (!body.empty() && body[0] == '?') out += kLoggedValue;
      if (body.size() >= 2 && body[0] == '$' && body[1] >= '0' && body[1] <= '9') {
        auto name = nameText(names, body[1] - '0');
        if (!name) return std::nullopt;
        appendLogged(out, *name);
      }
      continue;
    }
    // A page, clear or line-wait mark ends the logged text, and nothing after it is looked at.
    if (std::any_of(std::begin(kMarks), std::end(kMarks),
                    [&](std::string_view m) { return rest.substr(0, 2) == m; }))
      break;
    // A name sequence takes four bytes: the dollar mark, 0x82, and a byte from 0x4F to 0x58 that
    // picks name 0 to 9, so 0x52 picks name 3.
    if (rest.size() >= 4 && rest.substr(0, 2) == kDollar &&
        static_cast<unsigned char>(rest[2]) == 0x82 &&
        static_cast<unsigned char>(rest[3]) >= 0x4F &&
        static_cast<unsigned char>(rest[3]) <= 0x58) {
      auto name = nameText(names, static_cast<unsigned char>(rest[3]) - 0x4F);
      if (!name) return std::nullopt;
      appendLogged(out, *name);
      i += 4;
      continue;
    }
    const std::size_t len =
        isSjisLead(static_cast<unsigned char>(c)) && i + 1 < line.size() ? 2 : 1;
    appendLogged(out, line.substr(i, len));
    i += len;
  }
  return out;
}

// Pattern bytes must match one for one. Each value mark takes an optional '-' and at least one
// digit. For a pattern of "A", a mark and "B", the row "A-12B" gives {"-12"}, while "A-B" and "AB"
// give nothing.
std::optional<std::vector<std::string>> loggedValues(std::string_view logged,
                                                     std::string_view pattern) {
  std::vector<std::string> values;
  std::size_t at = 0;
  for (const char c : pattern) {
    if (c != kLoggedValue) {
      if (at >= logged.size() || logged[at] != c) return std::nullopt;
      ++at;
      continue;
    }
    const std::size_t start = at;
    if (at < logged.size() && logged[at] == '-') ++at;
    while (at < logged.size() && logged[at] >= '0' && logged[at] <= '9') ++at;
    if (at == start || logged[at - 1] == '-') return std::nullopt;
    values.emplace_back(logged.substr(start, at - start));
  }
  if (at != logged.size()) return std::nullopt;
  return values;
}

std::vector<LogLine> translatedLog(const TextLog& log, const TranslationPack& pack,
                                   const LoggedEntries& byText) {
  std::vector<std::string> rows;
  for (int i = 0; i < log.count; ++i) rows.push_back(log.line(i));
  // Empty rows and rows starting with '@' are never joined or translated.
  auto isText = [&](int i) {
    return !rows[std::size_t(i)].empty() && rows[std::size_t(i)][0] != '@';
  };

  std::vector<LogLine> out;
  for (int i = 0; i < log.count;) {
    LogLine line{i, 1, {}};
    if (isText(i)) {
      // The longest run of rows that is one line of the pack; the oldest rows of the log
      // may have lost the start of theirs, and stay as they are.
      std::string joined;
      // Each longer run overwrites the previous match, so the longest matching run of up to
      // kMostRows wins. A run stops at the first non-text row or at the end of the log, and an
      // exact hit skips the patterns for that length.
      for (int n = 1; n <= kMostRows && i + n <= log.count && isText(i + n - 1); ++n) {
        joined += rows[std::size_t(i + n - 1)];
        if (auto it = byText.exact.find(joined); it != byText.exact.end()) {
          line.rows = n;
          line.translation = it->second->translation;
          continue;
        }
        for (const auto& [pattern, entry] : byText.patterns)
          if (auto values = loggedValues(joined, pattern)) {
            line.rows = n;
            line.translation = withInsertedValues(entry->translation, *values);
            break;
          }
      }
      // A row that nothing matched may still be a speaker's name that the pack translates.
      if (line.translation.empty())
        if (auto name = translatedSystemText(pack, sjisToUtf8(rows[std::size_t(i)])))
          line.translation = *name;
    }
    out.push_back(std::move(line));
    // A matched run consumes all of its rows, and any other row advances by one.
    i += out.back().rows;
  }
  return out;
}

}  // namespace torvan
