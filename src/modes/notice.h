// Notices: a short message on a blue-tinted plate across the middle of the scene
// ("セーブしました", "ロードします"), faded in, held and faded out.
#pragma once

#include <string_view>

#include "base/surface.h"

namespace torvan {

class Engine;

// The plate's place on the screen.
inline constexpr int kNoticeTop = 214;
inline constexpr int kNoticeRows = 52;

// Shows the UTF-8 text for `ms` milliseconds between a fade in and a fade out of 16
// periods of 20 ms each (fewer, larger steps when the machine is late) and returns
// after it. It draws on the window only: the frame underneath is left as it was, and
// the tool strip is locked meanwhile. The story does not move on during it.
void ShowNotice(Engine& e, std::string_view text, int ms);

// The plate: the band under it tinted dark blue, 160/256 inside and fading out over
// the 8 rows at either edge, with the text in 48-pixel white over a black shadow,
// centred (and clipped when wider than the screen).
void makeNoticePlate(Engine& e, const Surface& backing, std::string_view text, Surface& plate);

}  // namespace torvan
