// The control flags of the two credit sequences. Each runs its own loop inside its
// command; the close request and clicks reach it only through these flags.
#pragma once

namespace torvan {

struct RollFlags {
  // "roll ": the ending roll.
  bool rollRunning = false;
  bool rollAbort = false;
  bool rollPause = false;
  // "sroll": the scrolling credits.
  bool scrollRunning = false;
  bool scrollAbort = false;
};

}  // namespace torvan
