// The text log in a translation. The log keeps the rows as the original drew them and
// nothing of where they came from (a save holds exactly those bytes), so each row finds
// its scenario line again by its text: a line that wrapped is the run of rows whose
// text, put together, is the line as the log takes it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/text_log.h"
#include "text/translation_markup.h"
#include "text/translation_pack.h"

namespace torvan {

// One line of the log as the backlog shows it: `rows` rows from `first`.
struct LogLine {
  int first = 0;
  int rows = 1;
  std::string translation;  // UTF-8 with the pack's markup; empty: the rows show as they are
};

// The text of an original line (Shift-JIS) as the log takes it: control sequences, tags
// and ruby leave nothing, a name sequence or "[$N]" leaves the name, and the line ends at
// a page, line or clear mark. A "[?...]" left the value it had when the line was read,
// which only the log knows: it stands as kLoggedValue. Nothing when a name cannot be
// written in Shift-JIS.
inline constexpr char kLoggedValue = '\x01';
std::optional<std::string> loggedLineText(std::string_view sjisLine, const NameSource& names);

// The values a logged row gives the kLoggedValue places of `pattern` (each a number, as the
// script writes one), or nothing when the row is not that line.
std::optional<std::vector<std::string>> loggedValues(std::string_view logged,
                                                     std::string_view pattern);

// Text lines of the pack's scenarios by their text as the log holds it: most by the text
// itself, the few with values as patterns. Choices and titles never reach the log, so an
// entry of theirs never stands for a row. Made once for a pack and the names of the
// moment: a pack the size of a whole game holds tens of thousands of lines, too many to
// go through each time the backlog opens.
struct LoggedEntries {
  std::unordered_map<std::string, const CatalogEntry*> exact;
  std::vector<std::pair<std::string, const CatalogEntry*>> patterns;
  std::array<std::string, 10> names;  // the names the texts were made with
};
LoggedEntries entriesByLoggedText(const TranslationPack& pack, const NameSource& names);

// The entries of `pack` for `names`, from `kept` while the names are those it was made
// with, else made again and kept there. Whoever replaces the pack empties `kept`.
const LoggedEntries& keptLoggedEntries(std::optional<LoggedEntries>& kept,
                                       const TranslationPack& pack, const NameSource& names);

// The log's complete lines (0..count-1) in order, each text line with its translation
// when the pack has one that is neither fuzzy nor empty (its "[?...]" tags replaced by the
// values the log kept, in order); a speaker's name takes the pack's name for it. Voice
// lines and empty lines stand alone, untranslated.
std::vector<LogLine> translatedLog(const TextLog& log, const TranslationPack& pack,
                                   const LoggedEntries& byText);
inline std::vector<LogLine> translatedLog(const TextLog& log, const TranslationPack& pack,
                                          const NameSource& names) {
  return translatedLog(log, pack, entriesByLoggedText(pack, names));
}

}  // namespace torvan
