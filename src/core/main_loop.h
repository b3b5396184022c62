// The pace of the idle pass, shared by the main loop and the hosts.
#pragma once

#include <cstdint>

namespace torvan {

// The shortest an idle pass lasts: the passes pace per-character text and count sleeps.
inline constexpr int kIdlePassFloorMs = 30;
// The longest a host waits between two passes that are not resting, whatever a pass
// asked for: a clock that jumped cannot stall the loop.
inline constexpr std::int64_t kLongestIdleWaitMs = 10000;

}  // namespace torvan
