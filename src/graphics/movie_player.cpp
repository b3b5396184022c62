#include "graphics/movie_player.h"

#include <algorithm>
#include <string>

#include "archive/archives.h"
#include "archive/jpeg_picture.h"
#include "archive/movie.h"
#include "base/host.h"
#include "base/log.h"
#include "base/surface32.h"
#include "graphics/frame_double.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

std::int64_t frameDue(std::int64_t start, std::int64_t k, std::int64_t frameMicros) {
  return start + k * frameMicros / 1000;
}

// The frame loop and the drawing both players share; what differs is where a decoded
// frame goes (drawFrame) and how the last picture is left (finish).
class Player {
 public:
  Player(Host& host, Surfaces& surfaces, SequenceState& run, Archives& archives, MovieFile& file,
         const MoviePlay& play)
      : surfaces_(surfaces),
        host_(host),
        run_(run),
        archives_(archives),
        file_(file),
        movie_(file.movie()),
        play_(play) {}

  // True when a click cut the movie short.
  bool run() {
    Surfaces& s = surfaces_;
    if (play_.quick) {
      const MovieHeader& h = movie_.header;
      picture_.resize(h.width, h.height);
      picture_.fill(kWhite);
      doubled_.resize(2 * h.width, 2 * h.height);
      doubled_.fill(kWhite);
      decoder_.setLimits(h.width, h.height);
      s.screen.fill(255, 255, 255);
    } else {
      // Nothing of a frame beyond the screen could be seen.
      decoder_.setLimits(Surfaces::kWidth, Surfaces::kHeight);
    }

    run_.busy = 1;
    run_.cutAllowed = 1;
    run_.cutRequest = 0;
    loop();
    finish();
    archives_.scratch.clear();
    if (leftOut_ > 1)
      warn(file_.fault("movie: " + std::to_string(leftOut_ - 1) + " more frames left out"));
    run_.cutAllowed = 0;
    run_.busy = 0;
    return cut_;
  }

 private:
  void loop() {
    Host& host = host_;
    const int n = movie_.header.frameCount;
    const std::int64_t micros = movieFrameMicros(movie_.header.frameTime, play_.quick);
    const std::int64_t start = host.tickCount();
    int pos = 0, skipped = 0;
    while (pos < n) {
      switch (kind(pos)) {
        case kKeyFrame:
          drawFrame(pos);
          break;
        case kPartialFrame:
          // Drawn over a picture that was skipped, it would patch the wrong frame.
          if (skipped == 0) drawFrame(pos);
          break;
        case kHoldFrame:
          // The frames skipped just before may have changed the picture: the newest key
          // frame among them brings it up to date, unless a partial frame came after it.
          for (int j = pos - 1; j >= pos - skipped && j >= 0; --j) {
            if (kind(j) == kKeyFrame) {
              drawFrame(j);
              break;
            }
            if (kind(j) == kPartialFrame) break;
          }
          break;
        default:
          break;
      }
      host.pumpEvents();
      const MovieStep step = nextMovieStep(start, pos, micros, host.tickCount());
      if (step.sleepMs > 0) host.sleep(static_cast<int>(step.sleepMs));
      pos = step.next;
      skipped = step.skipped;
      if (run_.cutRequest != 0 && play_.cut) {
        cut_ = true;
        break;
      }
      if (run_.quit) break;
    }
  }

  // The picture of the last frame: from the newest key frame at or before it, every
  // frame with a picture drawn in order, so a movie that ends on a partial frame (or was
  // cut, or skipped its last frames) still leaves its complete last picture.
  void finish() {
    const int last = movie_.header.frameCount - 1;
    int from = last;
    while (from > 0 && kind(from) != kKeyFrame) --from;
    finishing_ = true;
    for (int i = from; i <= last; ++i)
      if (movie_.frames[std::size_t(i)].hasPicture()) drawFrame(i);
  }

  std::uint16_t kind(int i) const { return movie_.frames[std::size_t(i)].kind; }

  // Reads and decodes frame i, then draws it where it belongs. A frame that fails is left
  // out; the first failure of a movie is reported, later ones are counted.
  void drawFrame(int i) {
    const MovieFrame& f = movie_.frames[std::size_t(i)];
    Bytes& scratch = archives_.scratch.data;
    archives_.scratch.clear();
    Status s = file_.readFrame(i, scratch);
    const std::string what = file_.entryName() + " frame " + std::to_string(i);
    if (s) {
      s = play_.quick ? decoder_.decode(scratch, frame32_, file_.path(), what)
                      : decoder_.decode(scratch, frame24_, file_.path(), what);
    }
    if (!s) return leaveOut(s.error());
    const Point at = f.kind == kPartialFrame ? Point{f.x, f.y} : Point{};
    if (play_.quick)
      drawQuick(at, what);
    else
      drawFull(at);
  }

  void leaveOut(const Error& error) {
    if (leftOut_++ == 0) warn(error);
  }

  void drawFull(Point at) {
    Surfaces& s = surfaces_;
    const std::int64_t x = std::int64_t(play_.origin.x) + at.x;
    const std::int64_t y = std::int64_t(play_.origin.y) + at.y;
    const Rect r = copyRect(s.window, x, y, frame24_, 0, 0, frame24_.width, frame24_.height);
    if (finishing_) copyRect(s.screen, x, y, frame24_, 0, 0, frame24_.width, frame24_.height);
    if (r.w > 0) host_.present(s.window, r);
  }

  void drawQuick(Point at, const std::string& what) {
    // A frame reaching outside the movie's picture would be written past it.
    if (at.x < 0 || at.y < 0 || at.x + frame32_.width > picture_.width ||
        at.y + frame32_.height > picture_.height)
      return leaveOut(Error{file_.path(), what,
                            "movie: a " + std::to_string(frame32_.width) + "x" +
                                std::to_string(frame32_.height) + " picture at " +
                                std::to_string(at.x) + "," + std::to_string(at.y) +
                                " does not fit the movie's " + std::to_string(picture_.width) +
                                "x" + std::to_string(picture_.height)});
    for (int r = 0; r < frame32_.height; ++r)
      std::copy_n(frame32_.row(r), frame32_.width, picture_.row(at.y + r) + at.x);
    doublePicture(picture_, doubled_);
    Surfaces& s = surfaces_;
    const Rect r = showDoubled(s.window);
    if (finishing_) showDoubled(s.screen);
    if (r.w > 0) host_.present(s.window, r);
  }

  // The doubled picture, its fourth bytes dropped, at the movie's place on a surface.
  Rect showDoubled(Surface& to) {
    Surface32& d = doubled_;
    const int x0 = std::max(0, play_.origin.x), y0 = std::max(0, play_.origin.y);
    const int x1 = int(std::min<std::int64_t>(to.width, std::int64_t(play_.origin.x) + d.width));
    const int y1 = int(std::min<std::int64_t>(to.height, std::int64_t(play_.origin.y) + d.height));
    if (x0 >= x1 || y0 >= y1) return {};
    for (int y = y0; y < y1; ++y) {
      const std::uint32_t* src = d.row(y - play_.origin.y) + (x0 - play_.origin.x);
      std::uint8_t* out = to.row(y) + x0 * 3;
      for (int x = x0; x < x1; ++x, out += 3) {
        const std::uint32_t p = *src++;
        out[0] = std::uint8_t(p);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p >> 16);
      }
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }

  Surfaces& surfaces_;
  Host& host_;
  SequenceState& run_;
  Archives& archives_;
  bool cut_ = false;
  MovieFile& file_;
  const Movie& movie_;
  MoviePlay play_;
  JpegDecoder decoder_;  // one for the whole movie
  Surface frame24_;
  Surface32 frame32_;
  Surface32 picture_;
  Surface32 doubled_;
  bool finishing_ = false;
  int leftOut_ = 0;
};

}  // namespace

std::int64_t movieFrameMicros(std::int32_t frameTime, bool quick) {
  if (quick && frameTime == 33) return 33333;
  if (quick && frameTime == 15) return 66666;
  return std::int64_t(frameTime) * 1000;
}

MovieStep nextMovieStep(std::int64_t start, int pos, std::int64_t frameMicros, std::int64_t now) {
  frameMicros = std::max<std::int64_t>(frameMicros, 1);
  const std::int64_t late = now - frameDue(start, pos, frameMicros);
  // Each frame is shown until the next one is due, however early the previous sleep
  // ended; a clock that jumped back is not slept off for longer than one frame.
  const std::int64_t longest = (frameMicros + 999) / 1000;
  MovieStep step;
  if (late * 1000 <= frameMicros) {
    step.next = pos + 1;
    step.skipped = 0;
  } else {
    // Late by more than a frame time: every frame whose time has fully passed is skipped.
    const std::int64_t behind = late * 1000 / frameMicros;
    step.skipped = int(std::min<std::int64_t>(behind, INT32_MAX - 1 - std::int64_t(pos)));
    step.next = pos + step.skipped + 1;
  }
  step.sleepMs =
      std::clamp<std::int64_t>(frameDue(start, step.next, frameMicros) - now, 0, longest);
  return step;
}

Status checkMovieForPlayer(const MovieFile& movie, bool quick) {
  const MovieHeader& h = movie.movie().header;
  if (quick &&
      (h.width <= 0 || h.height <= 0 || h.width > Surfaces::kWidth || h.height > Surfaces::kHeight))
    return movie.fault("movie: " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                       " is not a size the quick player takes");
  return success();
}

bool playMovie(Host& host, Surfaces& s, SequenceState& run, Archives& archives, MovieFile& movie,
               const MoviePlay& play) {
  if (!checkMovieForPlayer(movie, play.quick)) return false;
  return Player(host, s, run, archives, movie, play).run();
}

}  // namespace torvan
