// Movies: JPEG frames shown at a fixed frame time, with an optional sound track, each
// stored as one entry of the animation archives. The byte layout is at the top of
// movie.cpp. This file reads and writes the layout and reads an entry straight from its
// archive; playing it is graphics/movie_player.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

inline constexpr std::size_t kMovieHeaderSize = 24;
// Bytes of the five per-frame arrays for one frame: kind, x, y (16-bit), offset and
// length (32-bit).
inline constexpr std::size_t kMovieFrameRecordSize = 14;
// A sound length from this value on marks a streamed WADY sound instead of a length.
inline constexpr std::int32_t kMovieStreamedSound = 4000000;
// Frame times the players take. Beyond a minute a frame the movie is taken as damaged:
// a player that cannot be clicked away would seem to hang.
inline constexpr std::int32_t kMaxMovieFrameMs = 60000;

enum MovieFrameKind : std::uint16_t {
  kKeyFrame = 0,      // a complete picture at the movie's origin
  kPartialFrame = 1,  // a smaller picture at (x, y) over the previous frame
  kHoldFrame = 2,     // no picture: the previous frame stays
};

struct MovieFrame {
  std::uint16_t kind = kKeyFrame;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int32_t offset = 0;  // of the frame's JPEG file, from the entry's start
  std::int32_t length = 0;

  // Only key and partial frames carry a picture; other kinds are never read.
  bool hasPicture() const { return kind == kKeyFrame || kind == kPartialFrame; }
};

enum class MovieSoundKind { None, Memory, Streamed };

struct MovieHeader {
  std::int32_t frameCount = 0;   // N
  std::int32_t frameTime = 0;    // T, milliseconds per frame
  std::int32_t width = 0;        // W, the quick player's picture
  std::int32_t height = 0;       // H
  std::int32_t soundLength = 0;  // A
  std::int32_t soundOffset = 0;  // from the entry's start

  MovieSoundKind soundKind() const {
    if (soundLength == 0) return MovieSoundKind::None;
    return soundLength >= kMovieStreamedSound ? MovieSoundKind::Streamed : MovieSoundKind::Memory;
  }
};

struct Movie {
  MovieHeader header;
  std::vector<MovieFrame> frames;
  // Set when the sound fields do not fit the entry: the movie plays without sound.
  std::string soundFault;
};

// The 24-byte header, checked against an entry of entrySize bytes: at least one frame,
// the frame tables inside the entry, a frame time of 1..kMaxMovieFrameMs. Sound fields
// that do not fit give a soundFault and no sound, not an error.
Result<Movie> parseMovieHeader(ByteSpan header, std::int64_t entrySize, std::string_view file = {},
                               std::string_view entry = {});
// The five arrays (14 bytes a frame) after the header, into movie.frames: every frame
// that carries a picture must lie inside the entry.
Status parseMovieFrames(ByteSpan tables, std::int64_t entrySize, Movie& movie,
                        std::string_view file = {}, std::string_view entry = {});
// Both over a whole entry in memory.
Result<Movie> parseMovie(ByteSpan entry, std::string_view file = {}, std::string_view name = {});

// Writes a whole entry: the header and tables of `movie` (its frame offsets and lengths
// are set here), the frames' JPEG files in order and the sound after them. A sound of
// kMovieStreamedSound bytes or more, or one with `streamSound`, is marked as streamed.
Result<Bytes> writeMovie(const MovieHeader& header, std::vector<MovieFrame> frames,
                         const std::vector<Bytes>& pictures, ByteSpan sound, bool streamSound);

// One movie entry read from its archive, the file kept open for the whole playback so
// that every frame costs one seek and one read.
class MovieFile {
 public:
  // Opens entry `position` of the archive at `path`; offset and size are the index's.
  static Result<std::unique_ptr<MovieFile>> open(const std::string& path, std::int64_t offset,
                                                 std::int64_t size, std::string entryName);
  ~MovieFile();
  MovieFile(const MovieFile&) = delete;
  MovieFile& operator=(const MovieFile&) = delete;

  const Movie& movie() const { return movie_; }
  const std::string& path() const { return path_; }
  const std::string& entryName() const { return entry_; }
  // Absolute position of the entry in the archive, and its size.
  std::int64_t entryOffset() const { return offset_; }
  std::int64_t entrySize() const { return size_; }

  // Frame i's JPEG file into out (replacing what it held, keeping its capacity).
  Status readFrame(int i, Bytes& out);
  // The whole sound file of a movie whose sound plays from memory.
  Status readSound(Bytes& out);

  Error fault(std::string why) const { return Error{path_, entry_, std::move(why)}; }

 private:
  MovieFile(std::FILE* f, std::string path, std::int64_t offset, std::int64_t size,
            std::string entry)
      : file_(f), path_(std::move(path)), offset_(offset), size_(size), entry_(std::move(entry)) {}
  Status readAt(std::int64_t at, std::size_t n, Bytes& out, const char* what);

  std::FILE* file_;
  std::string path_;
  std::int64_t offset_;
  std::int64_t size_;
  std::string entry_;
  Movie movie_;
};

}  // namespace torvan
