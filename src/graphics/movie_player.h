// The two movie players. The full-size player draws every frame straight onto the
// window at the movie's place; the quick player decodes into a W x H picture, doubles
// it (graphics/frame_double.h) and shows the 2W x 2H result. Both keep to the wall
// clock: frame n is due n frame times after the start, a late machine skips frames, and
// a hold frame after skipped ones brings back the last key frame among them. When the
// loop ends, by its last frame or by a click, the movie's last picture stays on the
// window and in the screen surface.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/result.h"

namespace torvan {

struct Archives;
class Host;
struct SequenceState;
struct Surfaces;
class MovieFile;

// Milliseconds per frame, in microseconds: the frame time code as it stands, except
// that the quick player reads 33 as 1000/30 ms and 15 as 1000/15 ms.
std::int64_t movieFrameMicros(std::int32_t frameTime, bool quick);

// Where the frame loop goes after drawing frame `pos`: the next frame, how many frames
// it skips on the way, and how long to sleep until that frame is due.
struct MovieStep {
  int next = 0;
  int skipped = 0;
  std::int64_t sleepMs = 0;
};
// start: the host time of frame 0; now: the host time after drawing frame pos.
MovieStep nextMovieStep(std::int64_t start, int pos, std::int64_t frameMicros, std::int64_t now);

struct MoviePlay {
  Point origin;      // where the movie's top-left corner goes on the screen
  bool cut = false;  // a click may end the movie
  bool quick = false;
};

// Whether the player can show the movie: the quick player needs a picture size of 1..800
// by 1..600 from the header. The Error names the movie's file and entry.
Status checkMovieForPlayer(const MovieFile& movie, bool quick);

// Plays the movie to its end inside the call, with the busy and cut-allowed flags set
// and messages dispatched once a frame. A frame that cannot be read or decoded is left
// out with a warning; the movie goes on. A movie checkMovieForPlayer refuses is not
// played. True when a click ended it (only where `play.cut` lets one).
bool playMovie(Host& host, Surfaces& s, SequenceState& run, Archives& archives, MovieFile& movie,
               const MoviePlay& play);

}  // namespace torvan
