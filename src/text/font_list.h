// The installed fonts the player may choose for the message text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvan {

// Every installed font family that can serve Japanese text: one that covers the Japanese
// language (a Japanese name alone is not enough). Each family once, by its Japanese name
// when it has one, sorted; names that start with "@" (vertical variants) or have no Shift-JIS
// form are left out. UTF-8. Empty on a machine without such fonts.
std::vector<std::string> japaneseFontFamilies();

// The family of the face the glyph renderer opens for a face name (UTF-8): the face
// itself when it is installed, otherwise the installed face it falls back to. Japanese
// name first, as above; empty when no font is found at all.
std::string resolvedFontFamily(std::string_view faceName);

}  // namespace torvan
