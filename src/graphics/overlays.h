// The screens drawn over the story (the quick buttons, the backlog, the prompt, the
// notices): one drawing each, bound to the state it draws from, in a fixed order. Both
// the composed frame and the message window, when it repaints its panel outside a
// composed frame, draw them through drawOverlays, so the two can never disagree on what
// lies over the window.
#pragma once

#include <array>
#include <functional>

namespace torvan {

struct Surface;

// The layers drawn over the story, bottom to top: the order of the screen stack's layers
// (modes/screen.h), the backlog under the prompt, with the quick buttons under every
// screen and the notices over them all.
enum class Overlay { QuickButtons, Backlog, Prompt, Notice, Count };

// Draws an overlay into the back buffer. Called with the frame complete below it.
using OverlayDraw = std::function<void(Surface& back)>;

struct FrameOverlays {
  std::array<OverlayDraw, static_cast<int>(Overlay::Count)> draw{};
};

// Every overlay that is set, bottom to top, into the back buffer.
void drawOverlays(const FrameOverlays& overlays, Surface& back);

}  // namespace torvan
