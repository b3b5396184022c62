// torvan-tool "movie", run as the separate program users run: encoding with partial and
// hold frames and a sound, what info prints, extraction, and refused input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/jpeg_picture.h"
#include "archive/movie.h"
#include "archive/png_io.h"
#include "movie_test_support.h"
#include "sound/wady_encoder.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::TempDir;

test::ProgramRun movie(const TempDir& dir, const std::string& args) {
  return test::runProgram(dir, std::string("'") + TORVAN_TOOL + "' movie " + args);
}

// 800 samples of a sawtooth that starts at -10000 and rises in steps of 500, repeating every 40
// samples. If encoding fails, the failure is recorded and empty bytes are returned.
Bytes deltaSound() {
  Pcm pcm;
  pcm.format = WaveFormat::pcm16(1, 8000);
  for (int i = 0; i < 800; ++i) pcm.samples.push_back(std::int16_t((i % 40) * 500 - 10000));
  auto coded = encodeWadyDeltas(pcm);
  EXPECT_TRUE(coded.ok());
  return coded ? *coded : Bytes{};
}

TEST(ToolMovie, PartialAndHoldFramesFromPngsWithTheirSoundAndTheWayBackOut) {
  TempDir dir;
  Surface red = test::flatPicture(64, 48, test::frameColour(0));
  Surface patched = red;
  // A 10 x 6 green patch (blue 00, green FF, red 00) covering x 20..29 and y 13..18.
  for (int y = 13; y < 19; ++y)
    for (int x = 20; x < 30; ++x) std::copy_n("\x00\xff\x00", 3, patched.row(y) + x * 3);
  const Surface blue = test::flatPicture(64, 48, test::frameColour(2));
  // Red, patched, patched, blue, blue is expected to give key frames 0, 3 and 4, a partial frame 1
  // and a hold frame 2.
  const Surface* frames[] = {&red, &patched, &patched, &blue, &blue};
  std::string names;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "f" + std::to_string(i) + ".png";
    ASSERT_TRUE(writePng(dir.file(name), *frames[i]).ok());
    names += " " + name;
  }
  test::writeBytes(dir.file("s.wady"), deltaSound());

  // The summary is expected to report the 3 key, 1 partial and 1 hold frames, 40 ms a frame and
  // sound from memory.
  auto made = movie(dir, "encode" + names + " -o m.mov --partial --frame-time 40 --sound s.wady");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(
      made.out.find("5 frames (3 key, 1 partial, 1 hold), 64x48, 40 ms a frame, sound from memory"),
      std::string::npos)
      << made.out;

  auto shown = movie(dir, "info m.mov");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The changed 10 x 6 area widened to whole 8 x 8 blocks; the unchanged last frame is
  // stored whole all the same, as it is the picture the movie leaves.
  for (const char* line : {"frames: 5\n", "frame time: 40 ms\n", "size: 64x48\n",
                           "frame 0: key at 0,0", "frame 1: partial at 16,8", "frame 2: hold\n",
                           "frame 3: key at 0,0", "frame 4: key at 0,0"})
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << "\n" << shown.out;
  // Sound kept in the movie is reported with the byte size of the WADY data written to s.wady.
  EXPECT_NE(shown.out.find("sound: from memory, " + std::to_string(deltaSound().size()) + " bytes"),
            std::string::npos)
      << shown.out;

  auto out = movie(dir, "extract m.mov -o parts");
  ASSERT_EQ(out.status, 0) << out.err;
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(dir.file("parts/frame0000.jpg")));
  // The hold frame stores no picture, so no frame0002.jpg is written.
  EXPECT_FALSE(fs::exists(dir.file("parts/frame0002.jpg")));
  EXPECT_EQ(test::readBytes(dir.file("parts/sound.wady")), deltaSound());
  const Bytes part = test::readBytes(dir.file("parts/frame0001.jpg"));
  Surface decoded;
  ASSERT_TRUE(decodeJpegPicture(part, decoded).ok());
  // The patch's 20..29 x 13..18 widens to the 8 x 8 block range 16..31 x 8..23, a 16 x 16 part
  // placed at 16,8.
  EXPECT_EQ(decoded.width, 16);
  EXPECT_EQ(decoded.height, 16);
  // Green where the patch was (20..29, 13..18 of the movie; 4.., 5.. of the part).
  EXPECT_EQ(test::colourIndex(decoded.row(8) + 8 * 3), 1);
  EXPECT_EQ(test::colourIndex(decoded.row(1) + 1 * 3), 0);

  // The same frames without --partial are all key frames; --stream marks the sound.
  auto whole = movie(dir, "encode" + names + " -o w.mov --sound s.wady --stream");
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_NE(whole.out.find("(5 key, 0 partial, 0 hold)"), std::string::npos) << whole.out;
  auto wholeInfo = movie(dir, "info w.mov");
  // Without --frame-time the movie uses 33 ms a frame.
  EXPECT_NE(wholeInfo.out.find("frame time: 33 ms"), std::string::npos) << wholeInfo.out;
  EXPECT_NE(wholeInfo.out.find("sound: streamed"), std::string::npos) << wholeInfo.out;
  auto streamedOut = movie(dir, "extract w.mov -o whole");
  ASSERT_EQ(streamedOut.status, 0) << streamedOut.err;
  // Streamed sound extracts to the same bytes as sound kept in memory.
  EXPECT_EQ(test::readBytes(dir.file("whole/sound.wady")), deltaSound());
}

TEST(ToolMovie, RefusesWhatWouldNotPlay) {
  TempDir dir;
  ASSERT_TRUE(writePng(dir.file("a.png"), test::flatPicture(16, 16, test::frameColour(0))).ok());
  ASSERT_TRUE(writePng(dir.file("b.png"), test::flatPicture(16, 8, test::frameColour(1))).ok());
  // The text starts with "RIFF" and runs past 48 bytes, yet must still be refused as a sound.
  test::writeText(dir.file("not.wady"),
                  "RIFF and more than forty-eight bytes of something that is no sound");
  // 30 bytes of 0xFF, which info and extract must both refuse.
  test::writeBytes(dir.file("bad.mov"), Bytes(30, 0xFF));
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"encode a.png b.png -o m.mov", 1, "16x8 differs from 16x16"},
      {"encode a.png -o m.mov --sound not.wady", 1, "not a WADY sound"},
      {"encode a.png -o m.mov --frame-time 0", 2, "--frame-time takes 1..60000"},
      {"encode a.png", 2, "encode takes FRAMES... and -o OUT"},
      {"encode missing.png -o m.mov", 1, "missing.png"},
      {"info bad.mov", 1, "bad.mov: movie:"},
      {"extract bad.mov -o x", 1, "bad.mov: movie:"},
      {"play a.png", 2, "unknown subcommand 'play'"},
  };
  for (const Case& c : cases) {
    auto run = movie(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << "\n" << run.err;
  }
  // None of the refused encodes left an m.mov behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("m.mov")));
  EXPECT_EQ(movie(dir, "encode --help").status, 0);
}

}  // namespace
}  // namespace torvan
