// Pictures by name from a game folder: which archive wins, and what a bad entry does.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "archive/load_picture.h"
#include "archive/packed_picture_encoder.h"
#include "picture_test_support.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::solid;

Bytes packed(const Surface& s) {
  return *encodePicture(s, {true, true});
}

// A valid packed picture of w x h in one colour, a few hundred bytes whatever its size:
// run-length repeats of 8192 four-byte units, themselves repeated by long matches.
Bytes packedBomb(int w, int h) {
  const std::uint64_t raw = std::uint64_t(w) * h * 3;
  const std::uint64_t repeats = (raw + 32767) / 32768;
  const std::uint64_t stage = repeats * 6;
  Bytes items;  // the dictionary stage's items, each with its flag bit
  std::vector<bool> isMatch;
  for (std::uint8_t b : {0xFF, 0xFF, 0x40, 0x40, 0x40, 0x40}) {
    items.push_back(b);
    isMatch.push_back(false);
  }
  for (std::uint64_t left = stage - 6; left > 0;) {
    const std::uint64_t n = left >= 4096   ? 4096
                            : left >= 1024 ? 1024
                            : left >= 256  ? 256
                                           : std::max<std::uint64_t>(left, 3);
    const std::uint8_t x = n == 4096 ? 255 : n == 1024 ? 254 : n == 256 ? 253 : std::uint8_t(n - 3);
    const std::size_t distance = 6 - 1;
    items.insert(items.end(), {std::uint8_t(0xC0 | distance >> 8), std::uint8_t(distance), x});
    isMatch.push_back(true);
    left -= std::min(left, n);
  }
  Bytes data;
  std::size_t at = 0;
  for (std::size_t i = 0; i < isMatch.size(); i += 8) {
    std::uint8_t flags = 0;
    for (std::size_t k = 0; k < 8 && i + k < isMatch.size(); ++k)
      if (isMatch[i + k]) flags |= std::uint8_t(0x80 >> k);
    data.push_back(flags);
    for (std::size_t k = 0; k < 8 && i + k < isMatch.size(); ++k) {
      const std::size_t len = isMatch[i + k] ? 3 : 1;
      data.insert(data.end(), items.begin() + at, items.begin() + at + len);
      at += len;
    }
  }
  data.push_back(0);  // the flag byte read after an eighth item
  Bytes out(16, 0);
  out[2] = 0x40;
  out[3] = 3;
  storeI32(&out[4], std::int32_t(data.size()));
  storeI32(&out[8], std::int32_t(stage));
  out[12] = std::uint8_t(w), out[13] = std::uint8_t(w >> 8);
  out[14] = std::uint8_t(h), out[15] = std::uint8_t(h >> 8);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Runs `body` and returns what it wrote to stderr.
template <class F>
std::string stderrOf(F body) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LoadPictureTest : public ::testing::Test {
 protected:
  void write(const std::string& file, std::vector<ArchiveSource> entries) {
    ASSERT_TRUE(writeArchive(dir.file(file), entries, ArchiveLayout::General));
  }
  Archives open() {
    Archives a;
    a.openArchives(dir.path(), "");
    return a;
  }

  test::TempDir dir;
};

TEST_F(LoadPictureTest, JpegArchiveFirstThenPackedArchivesThreeTwoOne) {
  write("qz_gjp.tvn", {{"A01", test::encodeJpeg(solid(24, 16, 0, 0, 255))}});
  write("qz_gra.tvn", {{"A01", packed(solid(8, 8, 1, 1, 1))},
                       {"B01", packed(solid(5, 3, 1, 2, 3))},
                       {"C01", packed(solid(7, 2, 10, 20, 30))}});
  write("qz_gra2.tvn", {{"B01", packed(solid(5, 3, 4, 5, 6))}});
  write("qz_gra3.tvn", {{"b01", packed(solid(5, 3, 200, 100, 50))}});
  Archives archives = open();

  Surface s;
  ASSERT_TRUE(LoadPicture(archives, "a01", s));
  EXPECT_EQ(s.width, 24);  // the JPEG, not the packed 8x8
  EXPECT_GT(s.row(8)[2 + 12 * 3], 240);

  ASSERT_TRUE(LoadPicture(archives, "B01", s));
  EXPECT_EQ(s.pixels, solid(5, 3, 200, 100, 50).pixels);

  ASSERT_TRUE(LoadPicture(archives, "c01", s));
  EXPECT_EQ(s.pixels, solid(7, 2, 10, 20, 30).pixels);
  EXPECT_TRUE(archives.scratch.data.empty());
}

TEST_F(LoadPictureTest, MissingNamesAndBadEntriesLeaveTheTargetAlone) {
  Bytes cut = packed(solid(40, 40, 9, 9, 9));
  cut.resize(cut.size() - 3);
  Bytes jpeg = test::encodeJpeg(solid(32, 32, 0, 200, 0));
  jpeg.resize(jpeg.size() / 2);
  write("qz_gjp.tvn", {{"J01", jpeg}});
  write("qz_gra.tvn", {{"P01", packed(solid(4, 4, 1, 2, 3))}});
  // The newer archive's copy is damaged: it is reported, not swapped for the older one.
  write("qz_gra3.tvn", {{"P01", cut}, {"P02", Bytes{0, 0, 0, 4}}});
  Archives archives = open();

  const Surface before = solid(6, 6, 50, 60, 70);
  for (const char* name : {"NONE", "J01", "P01", "P02"}) {
    SCOPED_TRACE(name);
    Surface s = before;
    EXPECT_FALSE(LoadPicture(archives, name, s));
    EXPECT_EQ(s.width, 6);
    EXPECT_EQ(s.pixels, before.pixels);
    EXPECT_TRUE(archives.scratch.data.empty());
  }
}

TEST_F(LoadPictureTest, PackedPicturesIgnoreTheIndexSize) {
  // The entry says how long it is; a wrong size in the index does not matter.
  const Bytes first = packed(solid(3, 3, 7, 8, 9));
  const Bytes second = packed(solid(2, 2, 1, 2, 3));
  Bytes archive = *buildArchive(std::vector<ArchiveSource>{{"X", first}, {"Y", second}},
                                ArchiveLayout::General);
  const std::int32_t nameField = loadI32(&archive[4]);
  storeI32(&archive[8 + nameField + 4], 1);  // X's size
  test::writeBytes(dir.file("qz_gra.tvn"), archive);
  Archives archives = open();
  Surface s;
  ASSERT_TRUE(LoadPicture(archives, "X", s));
  EXPECT_EQ(s.pixels, solid(3, 3, 7, 8, 9).pixels);
}

TEST_F(LoadPictureTest, PicturesLargerThanTheirUseAreRefusedFromTheirHeader) {
  // 136 bytes that claim 805 MB of pixels, and a JPEG too tall for the scene.
  const Bytes bomb = packedBomb(16384, 16384);
  ASSERT_LT(bomb.size(), 200u);
  write("qz_gra.tvn", {{"BOMB", bomb},
                       {"SMALL", packedBomb(40, 30)},
                       {"EDGE", packedBomb(1600, 1200)},
                       {"TALL", packedBomb(800, 4800)}});
  write("qz_gjp.tvn", {{"JTALL", test::encodeJpeg(solid(640, 1300, 0, 0, 200))}});
  Archives archives = open();

  struct Case {
    const char* name;
    const PictureLimit& limit;
    bool loads;
  } cases[] = {
      {"SMALL", kScenePictureLimit, true},  {"EDGE", kScenePictureLimit, true},
      {"BOMB", kScenePictureLimit, false},  {"BOMB", kSheetPictureLimit, false},
      {"BOMB", kScrollPictureLimit, false}, {"TALL", kScenePictureLimit, false},
      {"TALL", kScrollPictureLimit, true},  {"JTALL", kScenePictureLimit, false},
      {"JTALL", kSheetPictureLimit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.limit.what);
    Surface s = solid(2, 2, 1, 2, 3);
    bool loaded = false;
    const std::string err = stderrOf([&] {
      Archives fresh = open();  // each case warns afresh
      loaded = LoadPicture(fresh, c.name, s, c.limit);
    });
    EXPECT_EQ(loaded, c.loads);
    if (c.loads) {
      EXPECT_TRUE(err.empty()) << err;
      continue;
    }
    EXPECT_EQ(s.width, 2);
    EXPECT_NE(err.find(std::string(c.name) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("is larger than ") + c.limit.what), std::string::npos) << err;
  }
  Surface s;
  ASSERT_TRUE(LoadPicture(archives, "SMALL", s));
  EXPECT_EQ(s.pixels, solid(40, 30, 0x40, 0x40, 0x40).pixels);
}

// A picture within its limit that finds no memory is refused like a damaged one: the
// program does not end. Run in a child whose address space has little room left.
TEST_F(LoadPictureTest, MemoryRunningShortRefusesThePictureNotTheProgram) {
  write("qz_gra.tvn", {{"A01", packedBomb(1600, 1200)}});
  write("qz_gjp.tvn", {{"J01", test::encodeJpeg(solid(1600, 1200, 0, 90, 0))}});
  for (const char* name : {"A01", "J01"}) {
    SCOPED_TRACE(name);
    Archives archives = open();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // What the process maps now and 3 MB more, taken up but for 2 MB in small pieces,
      // so that the free memory left from earlier tests cannot hold the 5.8 MB picture.
      std::ifstream statm("/proc/self/statm");
      long pages = 0;
      statm >> pages;
      const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (3u << 20);
      std::vector<void*> held;
      held.reserve(1u << 20);
      const rlimit limit{room, room};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      for (std::size_t size : {std::size_t(1) << 20, std::size_t(64) << 10})
        while (void* p = std::malloc(size)) held.push_back(p);
      for (int i = 0; i < 32 && !held.empty(); ++i) {
        std::free(held.back());
        held.pop_back();
      }
      Surface s;
      const bool loaded = LoadPicture(archives, name, s);
      _exit(loaded ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// A damaged picture shown again and again, and one whose record the index refused, are
// each warned about once in a run.
TEST_F(LoadPictureTest, ABadPictureIsWarnedAboutOncePerRun) {
  Bytes cut = packed(solid(40, 40, 9, 9, 9));
  cut.resize(cut.size() - 3);
  write("qz_gra.tvn", {{"P01", cut}, {"P02", packed(solid(4, 4, 1, 2, 3))}});
  // "qz_gra2.tvn": its one entry's offset lies past the end of the file.
  Bytes refused = *buildArchive(std::vector<ArchiveSource>{{"R01", packed(solid(4, 4, 1, 2, 3))}},
                                ArchiveLayout::General);
  storeI32(&refused[8 + loadI32(&refused[4])], 1 << 20);
  test::writeBytes(dir.file("qz_gra2.tvn"), refused);

  Archives archives;
  const std::string opening = stderrOf([&] { archives = open(); });
  EXPECT_EQ(count(opening, "R01"), 1u) << opening;
  const std::string err = stderrOf([&] {
    Surface s;
    for (int i = 0; i < 11; ++i) {
      EXPECT_FALSE(LoadPicture(archives, "P01", s));
      EXPECT_FALSE(LoadPicture(archives, "r01", s));
      EXPECT_TRUE(LoadPicture(archives, "P02", s));
    }
  });
  EXPECT_EQ(count(err, "P01"), 1u) << err;
  EXPECT_EQ(count(err, "R01"), 0u) << err;
}

// A JPEG whose frame header claims 16384 x 16384 over the data of a small picture.
Bytes jpegBomb() {
  Bytes jpeg = test::encodeJpeg(solid(16, 16, 0, 0, 0));
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0x40;
      jpeg[i + 6] = jpeg[i + 8] = 0x00;
      break;
    }
  return jpeg;
}

// The player under an address space of 300 MB, with pictures of 805 MB for every use:
// each is refused, the story goes on past them, and the close keeps the flag it set.
TEST(PictureBombs, ThePlayerRefusesThemAndStillWritesItsGlobalData) {
  test::TempDir dir;
  const std::string game = dir.file("game"), save = dir.file("save");
  std::filesystem::create_directories(game);
  std::string script =
      "*gra ABOMB\n*gra AJBOMB\n*spr BBOMB,BJBOMB\n*partsload ABOMB,AJBOMB\n"
      "*obj_load 0,BJBOMB\n*scroll SBOMB,0,10,0\n*scroll SJBOMB,1,10,0\n!E006=1\n=\n";
  for (char& c : script)
    if (c == '\n') c = 0;
  const ArchiveSource main{"main", Bytes(script.begin(), script.end())};
  ASSERT_TRUE(writeArchive(game + "/qz_data.tvn", std::span(&main, 1), ArchiveLayout::Script));
  const Bytes bomb = packedBomb(16384, 16384), jbomb = jpegBomb();
  ASSERT_TRUE(writeArchive(game + "/qz_gra.tvn",
                           std::vector<ArchiveSource>{
                               {"ABOMB", bomb}, {"BBOMB", bomb}, {"MBOMB", bomb}, {"SBOMB", bomb}},
                           ArchiveLayout::General));
  ASSERT_TRUE(
      writeArchive(game + "/qz_gjp.tvn",
                   std::vector<ArchiveSource>{
                       {"AJBOMB", jbomb}, {"BJBOMB", jbomb}, {"MJBOMB", jbomb}, {"SJBOMB", jbomb}},
                   ArchiveLayout::General));
  test::writeText(dir.file("events.txt"), "until-idle\n");
  const std::string command = "prlimit --as=300000000 '" TORVAN_PLAYER "' --headless --game " +
                              game + " --save-dir " + save + " --settings " +
                              dir.file("HOLVA.ini") + " --events " + dir.file("events.txt") +
                              " 2>" + dir.file("stderr.txt");
  const int status = std::system(command.c_str());
  const std::string err = test::readText(dir.file("stderr.txt"));
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_NE(err.find("16384x16384 is larger than a scene picture"), std::string::npos) << err;
  EXPECT_NE(err.find("16384x16384 is larger than a scroll picture"), std::string::npos) << err;
  const Bytes global = test::readBytes(save + "/save0.dat");
  ASSERT_FALSE(global.empty());
  EXPECT_TRUE(global[0] & (1 << 6));  // E006, set after the pictures
}

}  // namespace
}  // namespace torvan
