// Movie entries from arbitrary bytes: the header and frame tables must be refused or read
// within the entry, and whatever is read must play through both players (frames of any
// size, places and kinds, damaged JPEG data, the decoder reused after failures) without
// reading or writing outside a picture.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/archives.h"
#include "archive/movie.h"
#include "base/file_io.h"
#include "core/quiet_host.h"
#include "fuzz_check.h"
#include "graphics/movie_player.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const ByteSpan entry(data, size);
  auto movie = parseMovie(entry);
  if (!movie) return 0;
  const MovieHeader& h = movie->header;
  check(h.frameCount > 0 && movie->frames.size() == std::size_t(h.frameCount));
  check(h.frameTime > 0 && h.frameTime <= kMaxMovieFrameMs);
  for (const MovieFrame& f : movie->frames)
    if (f.hasPicture())
      check(f.offset >= 0 && f.length > 0 && std::size_t(f.offset) + std::size_t(f.length) <= size);

  // The players read from a file, as from an archive.
  static const std::string path = "/tmp/fuzz-movie-" + std::to_string(getpid());
  if (!writeFileAtomic(path, entry)) return 0;
  auto file = MovieFile::open(path, 0, std::int64_t(size), "FUZZ");
  check(file.ok());
  static QuietHost host;
  static Surfaces* surfaces = [] {
    auto* s = new Surfaces;
    s->create();
    return s;
  }();
  static SequenceState flags;
  static Archives archives;
  for (bool quick : {false, true}) {
    MoviePlay play;
    play.quick = quick;
    play.origin = quick ? Point{-3, 590} : Point{h.width % 900 - 50, h.height % 700 - 50};
    playMovie(host, *surfaces, flags, archives, **file, play);
    check(flags.busy == 0 && flags.cutAllowed == 0);
    check(surfaces->window.width == 800 && surfaces->screen.height == 600);
  }
  return 0;
}
