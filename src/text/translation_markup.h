// The inline markup of a translated line. Translators write:
//   [i] ... [/i]   italics
//   a line feed    a forced line break ("\n" in the PO string)
//   U+00A0         a non-breaking space, kept as it is
// and the original's own tags, with the same meaning: [col N], [wait N], [delay N], %N,
// [voice NAME], [1], [2], [gra ...], [clrb ...], [?EXPR], [$N] and the name sequences
// ＄０..＄９. Ruby (<...>) is dropped: it has no place in proportional text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

struct TextRun {
  std::string text;  // UTF-8
  bool italic = false;
  int colour = 0;  // the text colour index
};

// A tag the interpreter runs when the reveal reaches it: `at` characters of the
// paragraph come before it. `tag` is as written ("[wait 30]", "%20", "＄０").
struct MarkupTag {
  std::size_t at = 0;
  std::string tag;
};

struct MarkedText {
  std::vector<TextRun> runs;
  std::vector<MarkupTag> tags;
  std::vector<std::string> unknown;  // tags no one knows, for the lint
};

// The text a name sequence ＄N stands for (UTF-8): the player's names as the story set them.
using NameSource = std::function<std::string(int)>;

// `colour` is the colour the paragraph starts in; [col N] changes it for what follows.
// Name sequences become their text; without a source, eight wide letters stand in, the
// widest a name the name entry takes is likely to set.
MarkedText parseMarkup(std::string_view utf8, int colour = 0, const NameSource& names = {});

// The translation with its first "[?...]" tags, one for each value, replaced by the values
// in order: the numbers the original's own tags put on the page.
std::string withInsertedValues(std::string_view utf8, const std::vector<std::string>& values);

// The number of characters (code points) of UTF-8 text.
std::size_t countCharacters(std::string_view utf8);

}  // namespace torvan
