// Movie entry layout (little-endian, signed; positions from the entry's start E):
//
//   0         i32      N, number of frames
//   4         i32      T, frame time code in milliseconds (the quick player takes 33 as
//                      1000/30 ms and 15 as 1000/15 ms)
//   8         i32      W, frame width in pixels (the quick player's picture)
//   12        i32      H, frame height in pixels
//   16        i32      A, sound: 0 none; 1..3999999 a WADY file of A bytes, played from
//                      memory; 4000000 and more a WADY stream read from the archive
//   20        i32      sound offset from E
//   24        i16 x N  kind of each frame: 0 key, 1 partial, 2 hold
//   24 + 2N   i16 x N  x of each frame's picture inside the movie (partial frames)
//   24 + 4N   i16 x N  y of each frame's picture
//   24 + 6N   i32 x N  offset of each frame's JPEG file from E
//   24 + 10N  i32 x N  length of each frame's JPEG file
//
// A key frame is a whole picture drawn at the movie's origin, a partial frame a smaller
// one drawn at its (x, y) over the previous frame, a hold frame has no picture. The last
// frame is the picture the movie leaves behind.
#include "archive/movie.h"

#include <cerrno>
#include <cstring>

#include "base/file_io.h"

namespace torvan {

namespace {

// The header: six 32-bit fields in this order.
constexpr std::int32_t MovieHeader::*kHeaderFields[] = {
    &MovieHeader::frameCount, &MovieHeader::frameTime,   &MovieHeader::width,
    &MovieHeader::height,     &MovieHeader::soundLength, &MovieHeader::soundOffset,
};
static_assert(sizeof kHeaderFields / sizeof kHeaderFields[0] * 4 == kMovieHeaderSize);

// The five arrays, one after another, each N elements long.
struct FrameArray {
  std::size_t elementSize;
  std::int32_t (*get)(const MovieFrame&);
  void (*set)(MovieFrame&, std::int32_t);
};
constexpr FrameArray kFrameArrays[] = {
    {2, [](const MovieFrame& f) { return std::int32_t(f.kind); },
     [](MovieFrame& f, std::int32_t v) { f.kind = std::uint16_t(v); }},
    {2, [](const MovieFrame& f) { return std::int32_t(f.x); },
     [](MovieFrame& f, std::int32_t v) { f.x = std::int16_t(std::uint16_t(v)); }},
    {2, [](const MovieFrame& f) { return std::int32_t(f.y); },
     [](MovieFrame& f, std::int32_t v) { f.y = std::int16_t(std::uint16_t(v)); }},
    {4, [](const MovieFrame& f) { return f.offset; },
     [](MovieFrame& f, std::int32_t v) { f.offset = v; }},
    {4, [](const MovieFrame& f) { return f.length; },
     [](MovieFrame& f, std::int32_t v) { f.length = v; }},
};

Error fault(std::string_view file, std::string_view entry, std::string why) {
  return Error{std::string(file), std::string(entry), "movie: " + std::move(why)};
}

// The sound fields against the entry; empty when they fit.
std::string soundFault(const MovieHeader& h, std::int64_t entrySize) {
  if (h.soundLength < 0) return "negative sound length " + std::to_string(h.soundLength);
  if (h.soundLength == 0) return {};
  if (h.soundOffset < 0) return "negative sound offset " + std::to_string(h.soundOffset);
  // A stream carries its own length; its 48-byte header must at least be there.
  const std::int64_t need =
      h.soundKind() == MovieSoundKind::Streamed ? 48 : std::int64_t(h.soundLength);
  if (std::int64_t(h.soundOffset) + need > entrySize)
    return "sound at " + std::to_string(h.soundOffset) + " runs past the end of the entry (" +
           std::to_string(entrySize) + " bytes)";
  return {};
}

}  // namespace

Result<Movie> parseMovieHeader(ByteSpan header, std::int64_t entrySize, std::string_view file,
                               std::string_view entry) {
  if (header.size() < kMovieHeaderSize || entrySize < std::int64_t(kMovieHeaderSize))
    return fault(file, entry, "too short for a movie header");
  Movie m;
  ByteReader r(header);
  for (auto field : kHeaderFields) m.header.*field = r.i32();
  const MovieHeader& h = m.header;
  if (h.frameCount <= 0)
    return fault(file, entry, "no frames (" + std::to_string(h.frameCount) + ")");
  const std::int64_t tables = std::int64_t(h.frameCount) * std::int64_t(kMovieFrameRecordSize);
  if (tables > entrySize - std::int64_t(kMovieHeaderSize))
    return fault(file, entry,
                 "the tables of " + std::to_string(h.frameCount) + " frames run past the entry (" +
                     std::to_string(entrySize) + " bytes)");
  if (h.frameTime <= 0 || h.frameTime > kMaxMovieFrameMs)
    return fault(file, entry,
                 "frame time " + std::to_string(h.frameTime) + " ms is not one we take");
  m.soundFault = soundFault(h, entrySize);
  if (!m.soundFault.empty()) m.header.soundLength = 0;
  return m;
}

Status parseMovieFrames(ByteSpan tables, std::int64_t entrySize, Movie& movie,
                        std::string_view file, std::string_view entry) {
  const auto n = static_cast<std::size_t>(movie.header.frameCount);
  if (tables.size() < n * kMovieFrameRecordSize)
    return fault(file, entry, "frame tables cut short");
  std::vector<MovieFrame> frames(n);
  ByteReader r(tables);
  for (const FrameArray& a : kFrameArrays)
    for (MovieFrame& f : frames) a.set(f, a.elementSize == 2 ? std::int32_t(r.u16()) : r.i32());
  for (std::size_t i = 0; i < n; ++i) {
    const MovieFrame& f = frames[i];
    if (!f.hasPicture()) continue;
    if (f.offset < 0 || f.length <= 0 ||
        std::int64_t(f.offset) + std::int64_t(f.length) > entrySize)
      return fault(file, entry,
                   "frame " + std::to_string(i) + " at " + std::to_string(f.offset) + ", " +
                       std::to_string(f.length) + " bytes, is not inside the entry (" +
                       std::to_string(entrySize) + " bytes)");
  }
  movie.frames = std::move(frames);
  return success();
}

Result<Movie> parseMovie(ByteSpan entry, std::string_view file, std::string_view name) {
  const auto size = static_cast<std::int64_t>(entry.size());
  auto movie = parseMovieHeader(entry, size, file, name);
  if (!movie) return movie;
  Status tables = parseMovieFrames(entry.subspan(kMovieHeaderSize), size, *movie, file, name);
  if (!tables) return tables.error();
  return movie;
}

Result<Bytes> writeMovie(const MovieHeader& header, std::vector<MovieFrame> frames,
                         const std::vector<Bytes>& pictures, ByteSpan sound, bool streamSound) {
  if (frames.empty()) return Error{"", "", "movie: no frames"};
  if (pictures.size() != frames.size()) return Error{"", "", "movie: one picture per frame needed"};
  std::int64_t at = std::int64_t(kMovieHeaderSize) +
                    std::int64_t(frames.size()) * std::int64_t(kMovieFrameRecordSize);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].hasPicture() && pictures[i].empty())
      return Error{"", "", "movie: frame " + std::to_string(i) + " has an empty picture"};
    frames[i].offset = frames[i].hasPicture() ? std::int32_t(at) : 0;
    frames[i].length = frames[i].hasPicture() ? std::int32_t(pictures[i].size()) : 0;
    if (frames[i].hasPicture()) at += std::int64_t(pictures[i].size());
    if (at > INT32_MAX) return Error{"", "", "movie: larger than 2 GB"};
  }
  MovieHeader h = header;
  h.frameCount = std::int32_t(frames.size());
  h.soundOffset = sound.empty() ? 0 : std::int32_t(at);
  h.soundLength = std::int32_t(sound.size());
  if (!sound.empty() && streamSound && h.soundLength < kMovieStreamedSound)
    h.soundLength = kMovieStreamedSound;
  if (at + std::int64_t(sound.size()) > INT32_MAX) return Error{"", "", "movie: larger than 2 GB"};

  ByteWriter w;
  for (auto field : kHeaderFields) w.i32(h.*field);
  for (const FrameArray& a : kFrameArrays)
    for (const MovieFrame& f : frames) {
      if (a.elementSize == 2)
        w.u16(std::uint16_t(a.get(f)));
      else
        w.i32(a.get(f));
    }
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (frames[i].hasPicture()) w.bytes(pictures[i]);
  w.bytes(sound);
  return w.take();
}

MovieFile::~MovieFile() {
  if (file_) std::fclose(file_);
}

Result<std::unique_ptr<MovieFile>> MovieFile::open(const std::string& path, std::int64_t offset,
                                                   std::int64_t size, std::string entryName) {
  auto f = openStreamForReading(path);
  if (!f) return Error{path, entryName, f.error().fault};
  std::unique_ptr<MovieFile> m(new MovieFile(*f, path, offset, size, std::move(entryName)));
  if (offset < 0 || size < 0) return m->fault("movie: the index gives no usable place");
  // The index was checked against the file when it was read; a file that has shrunk
  // since shows up as a short read below.
  Bytes buffer;
  if (Status s = m->readAt(0, kMovieHeaderSize, buffer, "movie header"); !s) return s.error();
  auto movie = parseMovieHeader(buffer, size, path, m->entry_);
  if (!movie) return movie.error();
  const std::size_t tables =
      std::size_t(movie->header.frameCount) * kMovieFrameRecordSize;  // checked against size
  if (Status s = m->readAt(std::int64_t(kMovieHeaderSize), tables, buffer, "frame tables"); !s)
    return s.error();
  if (Status s = parseMovieFrames(buffer, size, *movie, path, m->entry_); !s) return s.error();
  m->movie_ = std::move(*movie);
  return m;
}

Status MovieFile::readAt(std::int64_t at, std::size_t n, Bytes& out, const char* what) {
  if (at < 0 || at + std::int64_t(n) > size_)
    return fault(std::string("movie: the ") + what + " runs past the end of the entry");
  out.resize(n);
  if (fseeko(file_, offset_ + at, SEEK_SET) != 0)
    return fault(std::string("cannot seek to the ") + what);
  if (n && std::fread(out.data(), 1, n, file_) != n)
    return fault(std::string("cannot read the ") + what);
  return success();
}

Status MovieFile::readFrame(int i, Bytes& out) {
  if (i < 0 || i >= movie_.header.frameCount) return fault("movie: no frame " + std::to_string(i));
  const MovieFrame& f = movie_.frames[std::size_t(i)];
  if (!f.hasPicture()) return fault("movie: frame " + std::to_string(i) + " has no picture");
  return readAt(f.offset, std::size_t(f.length), out, "frame");
}

Status MovieFile::readSound(Bytes& out) {
  const MovieHeader& h = movie_.header;
  if (h.soundKind() != MovieSoundKind::Memory) return fault("movie: no sound to read whole");
  return readAt(h.soundOffset, std::size_t(h.soundLength), out, "sound");
}

}  // namespace torvan
