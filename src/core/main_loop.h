// The pace of the idle pass, shared by the main loop and the desktop host.
#pragma once

namespace torvan {

// The shortest an idle pass lasts: the passes pace per-character text and count sleeps.
inline constexpr int kIdlePassFloorMs = 30;

}  // namespace torvan
