// Finding an installed font file by family through fontconfig, for the message face and
// for the faces translation packs name.
#pragma once

#include <string>

namespace torvan {

// The file fontconfig matches for `family` (may be empty) with `generic` ("serif",
// "sans-serif"; may be null) as a fallback family and, when given, the language the face
// must cover ("ja"). With requireFamily, only a match whose family is the one asked for
// counts: fontconfig always answers with something, even for unknown names. "" when
// nothing fits.
std::string fontFileFor(const std::string& family, const char* generic, const char* language,
                        bool requireFamily);

}  // namespace torvan
