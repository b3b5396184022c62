// "anim": a movie from the animation archives, with its sound track, played to its end
// inside the command. "anim" name,x,y,cut uses the full-size player; "animq name,x,y,cut"
// (a "q" right after the word) the quick one. x and y are plain numbers, cut an
// expression: when it is not 0 a click ends the movie and sets S040.
#include <algorithm>
#include <new>
#include <string>

#include "archive/archive_index.h"
#include "archive/movie.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/movie_player.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"

namespace torvan {

namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The next comma-separated field; `rest` moves past it (empty once used up).
std::string_view nextField(std::string_view& rest) {
  const std::size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  return field;
}

// Starts the movie's sound track; returns what it started, for the stop at the end.
MovieSoundKind startSound(Engine& e, MovieFile& file) {
  const Movie& m = file.movie();
  if (!m.soundFault.empty()) warn(file.fault(m.soundFault));
  const MovieHeader& h = m.header;
  switch (h.soundKind()) {
    case MovieSoundKind::Memory: {
      Bytes sound;
      if (Status s = file.readSound(sound); !s) {
        warn(s.error());
        return MovieSoundKind::None;
      }
      PlayAnimSound(e.soundSystem(), sound, file.entryName());
      return MovieSoundKind::Memory;
    }
    case MovieSoundKind::Streamed:
      StartAnimStream(e.soundSystem(), file.path(), file.entryOffset() + h.soundOffset,
                      file.entryOffset() + file.entrySize(), file.entryName());
      // The movie's sound took the music's place: no music counts as playing.
      e.vars.sys[sys::kMusicPlaying] = 0;
      return MovieSoundKind::Streamed;
    case MovieSoundKind::None:
      break;
  }
  return MovieSoundKind::None;
}

void playAnimation(Engine& e, std::string_view name, const MoviePlay& play) {
  const std::string upper = upperAscii(name);
  Archives& archives = e.archives;
  for (const ArchiveIndex& index : archives.anim) {
    const std::int32_t at = FindEntry(index, upper);
    if (at < 0) continue;
    const auto i = static_cast<std::size_t>(at);
    auto fault = [&](const Error& error) { archives.warnEntry(index, upper, error); };
    if (Status usable = checkEntry(index, at); !usable) return fault(usable.error());
    MovieSoundKind sound = MovieSoundKind::None;
    try {
      auto file = MovieFile::open(index.path, index.offsets[i], index.sizes[i], sjisToUtf8(upper));
      if (!file) return fault(file.error());
      if (Status s = checkMovieForPlayer(**file, play.quick); !s) return fault(s.error());
      sound = startSound(e, **file);
      if (playMovie(e.host, e.surfaces, e.run, e.archives, **file, play))
        e.vars.sys[sys::kMovieCut] = 1;
    } catch (const std::bad_alloc&) {
      // The movie is left out, and the state the player set up for it is put back.
      fault(Error{index.path, sjisToUtf8(upper), "no memory to play the movie; left out"});
      e.run.busy = 0;
      e.run.cutAllowed = 0;
      archives.scratch.clear();
    }
    if (sound == MovieSoundKind::Memory) StopAnimSound(e.soundSystem());
    if (sound == MovieSoundKind::Streamed) StopStream(e.soundSystem());
    return;
  }
  archives.warnMissing("movie", upper, "the animation archives (qz_anim.tvn, qz_anim2.tvn)");
}

}  // namespace

void cmdAnim(Engine& e, CommandCall& c) {
  // Letters are taken in either case, the player's "q" too.
  const bool quick = !c.afterWord.empty() && (c.afterWord[0] == 'q' || c.afterWord[0] == 'Q');
  std::string_view rest =
      quick ? c.afterWord.substr(std::min<std::size_t>(2, c.afterWord.size())) : c.argument;
  const std::string_view name = trimBlanks(nextField(rest));
  MoviePlay play;
  play.quick = quick;
  play.origin.x = parseNumber(nextField(rest));
  play.origin.y = parseNumber(nextField(rest));
  const std::string_view cut = nextField(rest);
  play.cut = !cut.empty() && Evaluate(e, cut) != 0;
  playAnimation(e, name, play);
}

}  // namespace torvan
