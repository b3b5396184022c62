// The movie layout: what a hand-written entry reads as, that the engine's writer makes
// the same bytes, which damaged entries are refused before anything is allocated, and
// reading frames out of an archive.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_writer.h"
#include "archive/movie.h"
#include "movie_test_support.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::HandFrame;
using test::HandMovie;

HandMovie threeFrames() {
  HandMovie m;
  m.frameTime = 33;
  m.width = 32;
  m.height = 16;
  m.frames = {{0, 0, 0, test::flatJpeg(32, 16, test::frameColour(0))},
              {1, 8, 4, test::flatJpeg(8, 8, test::frameColour(1))},
              {2, 0, 0, {}}};
  m.sound = Bytes(100, 7);
  return m;
}

// The entry is written by the test's own helper from hand, so parsing checks the reader against
// that layout, and writing back the parsed header and frames with the same pictures must give the
// same bytes.
TEST(MovieLayout, HandWrittenEntryReadsBackAndTheWriterMakesTheSameBytes) {
  const HandMovie hand = threeFrames();
  const Bytes entry = test::writeHandMovie(hand);
  auto movie = parseMovie(entry);
  ASSERT_TRUE(movie.ok()) << movie.error().text();
  const MovieHeader& h = movie->header;
  EXPECT_EQ(h.frameCount, 3);
  EXPECT_EQ(h.frameTime, 33);
  EXPECT_EQ(h.width, 32);
  EXPECT_EQ(h.height, 16);
  EXPECT_EQ(h.soundKind(), MovieSoundKind::Memory);
  EXPECT_EQ(h.soundLength, 100);
  // The 100 sound bytes sit at the very end of the entry, after every picture.
  EXPECT_EQ(std::size_t(h.soundOffset), entry.size() - 100);
  ASSERT_EQ(movie->frames.size(), 3u);
  EXPECT_EQ(movie->frames[1].kind, kPartialFrame);
  EXPECT_EQ(movie->frames[1].x, 8);
  EXPECT_EQ(movie->frames[1].y, 4);
  // A 24-byte header, then 14 bytes of tables per frame, so with three frames the first picture
  // starts at 24 + 42 = 66.
  EXPECT_EQ(movie->frames[0].offset, 24 + 14 * 3);
  EXPECT_EQ(std::size_t(movie->frames[1].length), hand.frames[1].jpeg.size());

  std::vector<Bytes> pictures;
  for (const HandFrame& f : hand.frames) pictures.push_back(f.jpeg);
  auto written = writeMovie(h, movie->frames, pictures, hand.sound, false);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, entry);

  // A streamed sound is marked by the length field alone.
  auto streamed = writeMovie(h, movie->frames, pictures, hand.sound, true);
  ASSERT_TRUE(streamed.ok());
  auto again = parseMovie(*streamed);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->header.soundKind(), MovieSoundKind::Streamed);
  EXPECT_EQ(again->header.soundLength, kMovieStreamedSound);
}

// Each case copies a good entry, overwrites one 32-bit field at the given offset, and checks two
// things: whether the entry is refused, and whether the sound survives.
TEST(MovieLayout, DamagedEntriesAreRefusedAndBadSoundOnlyLosesTheSound) {
  const Bytes good = test::writeHandMovie(threeFrames());
  const std::size_t n = 3;
  struct Case {
    const char* what;
    std::size_t at;  // field to overwrite
    std::int32_t value;
    bool refused;
    bool keepsSound;
  };
  const Case cases[] = {
      {"no frames", 0, 0, true, true},
      {"negative count", 0, -1, true, true},
      {"tables past the entry", 0, 0x7FFFFFFF, true, true},
      {"frame time 0", 4, 0, true, true},
      {"negative frame time", 4, -40, true, true},
      {"frame time over a minute", 4, kMaxMovieFrameMs + 1, true, true},
      {"key frame before the entry", 24 + 6 * n, -4, true, true},
      {"key frame of no bytes", 24 + 10 * n, 0, true, true},
      {"partial frame past the end", 24 + 10 * n + 4, 1 << 30, true, true},
      {"hold frame with any place", 24 + 6 * n + 8, -77, false, true},
      {"negative sound length", 16, -5, false, false},
      {"sound past the end", 16, 3999999, false, false},
      {"stream header past the end", 20, std::int32_t(good.size()) - 40, false, false},
  };
  for (const Case& c : cases) {
    Bytes entry = good;
    // This case first sets the sound length to 4000000, then moves the field at 20 to 40 bytes
    // before the entry's end.
    if (std::string(c.what) == "stream header past the end") test::pokeI32(entry, 16, 4000000);
    test::pokeI32(entry, c.at, c.value);
    auto movie = parseMovie(entry, "qz_anim.tvn", "OP");
    EXPECT_EQ(!movie.ok(), c.refused) << c.what;
    // A refused entry reports the archive file and entry names that were passed to parseMovie.
    if (!movie) {
      EXPECT_EQ(movie.error().file, "qz_anim.tvn") << c.what;
      EXPECT_EQ(movie.error().entry, "OP") << c.what;
      continue;
    }
    // A bad sound field does not refuse the movie: it records a soundFault and its sound kind
    // becomes None.
    EXPECT_EQ(movie->soundFault.empty(), c.keepsSound) << c.what;
    EXPECT_EQ(movie->header.soundKind() != MovieSoundKind::None, c.keepsSound) << c.what;
  }
  // Shorter than a header, or cut inside the tables.
  EXPECT_FALSE(parseMovie(ByteSpan(good).first(23)).ok());
  EXPECT_FALSE(parseMovie(ByteSpan(good).first(24 + 14 * n - 1)).ok());
}

TEST(MovieFile, ReadsFramesAndSoundOfAnEntryInsideAnArchiveAndStopsAtItsEnd) {
  test::TempDir dir;
  const HandMovie hand = threeFrames();
  const Bytes entry = test::writeHandMovie(hand);
  const std::string path = dir.file("qz_anim.tvn");
  // The 333-byte entry ahead puts OP at a nonzero offset, so reads must add the index's offset for
  // the entry.
  const ArchiveSource sources[] = {{"FIRST", Bytes(333, 1)}, {"OP", entry}};
  ASSERT_TRUE(writeArchive(path, sources, ArchiveLayout::General).ok());
  const ArchiveIndex index = readArchiveIndex(path, ArchiveLayout::General);
  // Looked up in lower case while stored as "OP"; the test expects the lookup to still find it.
  const std::int32_t at = FindEntry(index, "op");
  ASSERT_GE(at, 0);

  auto file = MovieFile::open(path, index.offsets[at], index.sizes[at], "OP");
  ASSERT_TRUE(file.ok()) << file.error().text();
  Bytes out;
  ASSERT_TRUE((*file)->readFrame(1, out).ok());
  EXPECT_EQ(out, hand.frames[1].jpeg);
  EXPECT_FALSE((*file)->readFrame(2, out).ok());  // a hold frame has no picture
  // Frame 3 is past the last of the three frames.
  EXPECT_FALSE((*file)->readFrame(3, out).ok());
  ASSERT_TRUE((*file)->readSound(out).ok());
  EXPECT_EQ(out, hand.sound);

  // An index that gives the entry less room than its tables claim.
  auto cut = MovieFile::open(path, index.offsets[at], 40, "OP");
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().fault.find("past the entry"), std::string::npos) << cut.error().text();
}

}  // namespace
}  // namespace torvan
