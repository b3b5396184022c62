// The sepia fade of "special " 3 and 4: a scene change that keeps the message window,
// so it composes a frame of its own and lives above the scene and the window.
#pragma once

namespace torvan {

struct FrameRoom;

// Tones the scene to sepia, puts the message window back over it and fades the window
// from what it showed to the toned frame.
void SepiaFade(const FrameRoom& f);

}  // namespace torvan
