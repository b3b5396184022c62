// Pictures the screens over the story load when they open: interface pictures from the
// picture archives by name, and whole-screen bitmaps from files of the game folder.
#pragma once

#include <string>
#include <string_view>

#include "archive/picture_limit.h"
#include "base/result.h"
#include "base/surface.h"

namespace torvan {

struct Archives;

// The picture archives' picture called `name` into `target`; false (target unchanged,
// a warning when the entry is damaged) when there is none.
bool loadNamedPicture(Archives& archives, std::string_view name, Surface& target);

// A picture a script command names, refused past `limit` (archive/picture_limit.h says
// which use takes which). A name that no picture archive holds is warned about, once
// per run; the command goes on without it.
bool loadScriptPicture(Archives& archives, std::string_view name, Surface& target,
                       const PictureLimit& limit);

// A BMP file made 800 x 600 into `target` (stretched when it has another size). On
// failure `target` is unchanged and the Error names the file.
Status loadScreenBitmap(const std::string& path, Surface& target);

// Nearest-pixel stretch of the whole of src over the whole of dst.
void stretchSurface(const Surface& src, Surface& dst);

}  // namespace torvan
