// Both movie players on a virtual clock: when each frame is shown, what a late machine
// skips and brings back, the picture a movie leaves, the quick player's doubled picture,
// cuts by click through the events file, the sound track, and movies made by
// torvan-tool against the same movie written by hand.
#include "graphics/movie_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/jpeg_picture.h"
#include "archive/movie.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "core/state_dump.h"
#include "graphics/frame_double.h"
#include "headless_support.h"
#include "json_support.h"
#include "movie_test_support.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

using test::Colour;
using test::frameColour;
using test::HandFrame;
using test::HandMovie;

// What one present showed: the virtual time and the frame colour at each probe point.
struct Shot {
  std::int64_t at;
  std::vector<int> colours;
  std::uint64_t hash;
};

// Time moves only by sleeping, plus a lag the test puts into one message dispatch (a
// slow frame) and a click delivered by one of them.
class RecordingHost : public QuietHost {
 public:
  RecordingHost() { now = 1000; }
  void present(const Surface& s, const Rect&) override {
    Shot shot{now, {}, 1469598103934665603ull};
    for (Point p : probes) shot.colours.push_back(test::colourIndex(s.row(p.y) + p.x * 3));
    for (std::uint8_t b : s.pixels) shot.hash = (shot.hash ^ b) * 1099511628211ull;
    shots.push_back(shot);
  }
  void pumpEvents() override {
    if (pumps == lagAtPump) now += lag;
    if (pumps == clickAtPump && engine) engine->mouseDown({5, 5}, MouseButton::Left);
    ++pumps;
  }

  Engine* engine = nullptr;
  std::vector<Point> probes{{6, 6}};
  std::vector<Shot> shots;
  int pumps = 0;
  int lagAtPump = -1;
  int lag = 0;
  int clickAtPump = -1;
};

using Movies = std::vector<std::pair<std::string, Bytes>>;

void writeAnimArchive(const test::Game& game, const Movies& movies) {
  std::vector<ArchiveSource> entries;
  for (const auto& [name, data] : movies) entries.push_back({name, data});
  std::filesystem::create_directories(game.gameDir());
  ASSERT_TRUE(writeArchive(game.gameDir() + "/qz_anim.tvn", entries, ArchiveLayout::General).ok());
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  // A fresh game folder and engine each time, so one test may run several cases.
  void start(const std::string& mainScript, const Movies& movies) {
    engine.reset();
    host = RecordingHost{};
    game = std::make_unique<test::Game>();
    game->addScripts({{"main", mainScript}});
    writeAnimArchive(*game, movies);
    engine = std::make_unique<Engine>(host, game->options());
    host.engine = engine.get();
    testing::internal::CaptureStderr();
    engine->formCreate();
    warnings += testing::internal::GetCapturedStderr();
    engine->run.firstStep = false;
  }

  // Runs "main" up to its line wait ("anim" yields after each movie); returns the
  // virtual time that took.
  std::int64_t runMain() {
    testing::internal::CaptureStderr();
    const std::int64_t t0 = host.now;
    host.shots.clear();
    EXPECT_TRUE(LoadScenario(*engine, "main", ScenarioTarget::Story));
    for (int step = 0; step < 10 && engine->run.waitMode == 0; ++step) RunStep(*engine);
    warnings += testing::internal::GetCapturedStderr();
    start_ = t0;
    return host.now - t0;
  }

  // The first time each colour showed at probe 0, as (colour, ms after the start).
  std::vector<std::pair<int, std::int64_t>> firstShown() const {
    std::vector<std::pair<int, std::int64_t>> out;
    for (const Shot& s : host.shots)
      if (out.empty() || out.back().first != s.colours[0])
        out.push_back({s.colours[0], s.at - start_});
    return out;
  }

  RecordingHost host;
  std::unique_ptr<test::Game> game;
  std::unique_ptr<Engine> engine;
  std::string warnings;
  std::int64_t start_ = 0;
};

HandMovie keyFrames(int count, int frameTime, int size) {
  HandMovie m;
  m.frameTime = frameTime;
  m.width = m.height = size;
  for (int i = 0; i < count; ++i)
    m.frames.push_back({0, 0, 0, test::flatJpeg(size, size, frameColour(i))});
  return m;
}

TEST(MoviePacing, NextStepSkipsWholeFrameTimesAndSleepsToTheNextDueFrame) {
  struct Case {
    std::int64_t micros;
    int pos;
    std::int64_t now;  // start is 1000
    int next, skipped;
    std::int64_t sleep;
  };
  const Case cases[] = {
      {40000, 0, 1000, 1, 0, 40},  // on time
      {40000, 0, 1030, 1, 0, 10},  // a little late
      {40000, 0, 1040, 1, 0, 0},   // exactly one frame time: no skip, no sleep
      {40000, 0, 1041, 2, 1, 39},  // past it: one skipped
      {40000, 0, 1085, 3, 2, 35},  // two frame times behind: two skipped
      {40000, 0, 1080, 3, 2, 40},  // exactly two: the third is also due now, and skipped
      {40000, 5, 1000, 6, 0, 40},  // a clock that went back sleeps one frame at most
      {33333, 2, 1066, 3, 0, 33},  // 1000/30 ms: frame 3 is due at 1099
      {66666, 1, 1066, 2, 0, 67},  // 1000/15 ms: frame 2 is due at 1133
      {66666, 1, 1200, 4, 2, 66},  // frame 3 was due at 1199: two frame times late
  };
  for (const Case& c : cases) {
    const MovieStep s = nextMovieStep(1000, c.pos, c.micros, c.now);
    EXPECT_EQ(s.next, c.next) << c.micros << " " << c.pos << " " << c.now;
    EXPECT_EQ(s.skipped, c.skipped) << c.micros << " " << c.pos << " " << c.now;
    EXPECT_EQ(s.sleepMs, c.sleep) << c.micros << " " << c.pos << " " << c.now;
  }
  EXPECT_EQ(movieFrameMicros(33, true), 33333);
  EXPECT_EQ(movieFrameMicros(15, true), 66666);
  EXPECT_EQ(movieFrameMicros(33, false), 33000);
  EXPECT_EQ(movieFrameMicros(40, true), 40000);
}

TEST_F(MoviePlayerTest, FrameNShowsNFrameTimesAfterTheStartInBothPlayers) {
  struct Case {
    const char* command;
    int frameTime;
    std::int64_t micros;
  };
  const Case cases[] = {
      {"*animq OP,0,0,0", 33, 33333}, {"*animq OP,0,0,0", 15, 66666},
      {"*animq OP,0,0,0", 40, 40000}, {"*anim OP,0,0,0", 33, 33000},
      {"*anim OP,0,0,0", 15, 15000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::to_string(c.frameTime));
    start(std::string(c.command) + "\n=\n",
          {{"OP", test::writeHandMovie(keyFrames(6, c.frameTime, 16))}});
    const std::int64_t took = runMain();
    const auto shown = firstShown();
    ASSERT_EQ(shown.size(), 6u);
    for (int n = 0; n < 6; ++n) {
      EXPECT_EQ(shown[std::size_t(n)].first, n);
      EXPECT_EQ(shown[std::size_t(n)].second, n * c.micros / 1000) << "frame " << n;
    }
    // The last frame stays for its whole time.
    EXPECT_EQ(took, 6 * c.micros / 1000);
    EXPECT_EQ(engine->run.busy, 0);
    EXPECT_EQ(engine->run.cutAllowed, 0);
  }
}

TEST_F(MoviePlayerTest, LateFramesAreSkippedAndAHoldFrameBringsBackTheLastSkippedKeyFrame) {
  // Frame 0 is shown, then the machine falls 85 ms (two frame times and a bit) behind.
  struct Case {
    const char* kinds;  // K key, P partial (an 8 x 8 patch at 4,4), H hold
    std::vector<std::pair<int, std::int64_t>> shown;
  };
  const Case cases[] = {
      {"KKKPK", {{0, 0}, {4, 160}}},            // the partial after the skip is not drawn
      {"KKKHK", {{0, 0}, {2, 120}, {4, 160}}},  // the hold frame redraws frame 2
      {"KKPHK", {{0, 0}, {4, 160}}},            // a partial met first ends the walk back
      {"KKKKK", {{0, 0}, {3, 120}, {4, 160}}},  // key frames are always drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    HandMovie m;
    m.frameTime = 40;
    m.width = m.height = 16;
    for (int i = 0; c.kinds[i]; ++i) {
      const char k = c.kinds[i];
      if (k == 'K') m.frames.push_back({0, 0, 0, test::flatJpeg(16, 16, frameColour(i))});
      if (k == 'P') m.frames.push_back({1, 4, 4, test::flatJpeg(8, 8, frameColour(i))});
      if (k == 'H') m.frames.push_back({2, 0, 0, {}});
    }
    start("*anim OP,0,0,0\n=\n", {{"OP", test::writeHandMovie(m)}});
    host.pumps = 0;
    host.lagAtPump = 0;
    host.lag = 85;
    EXPECT_EQ(runMain(), 200);
    EXPECT_EQ(firstShown(), c.shown);
  }
}

TEST_F(MoviePlayerTest, TheLastPictureStaysOnTheWindowAndInTheScreenSurfaceEvenWhenCut) {
  // Key frame 0, then key frame 1, then a partial 2 at (4, 4) that ends the movie.
  HandMovie m;
  m.frameTime = 50;
  m.frames = {{0, 0, 0, test::flatJpeg(16, 16, frameColour(0))},
              {0, 0, 0, test::flatJpeg(16, 16, frameColour(1))},
              {1, 4, 4, test::flatJpeg(8, 8, frameColour(2))}};
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "to the end");
    start("*anim OP,100,50,1\n=\n", {{"OP", test::writeHandMovie(m)}});
    Surfaces& s = engine->surfaces;
    s.screen.fill(9, 9, 9);
    s.window.fill(9, 9, 9);
    host.pumps = 0;
    host.clickAtPump = cut ? 0 : -1;
    const std::int64_t took = runMain();
    EXPECT_EQ(took, cut ? 50 : 150);
    EXPECT_EQ(engine->vars.sys[40], cut ? 1 : 0);
    for (const Surface* shown : {&s.window, &s.screen}) {
      EXPECT_EQ(test::colourIndex(shown->row(56) + 106 * 3), 2);  // the patch, in its place
      EXPECT_EQ(test::colourIndex(shown->row(64) + 114 * 3), 1);  // key frame 1 around it
      EXPECT_EQ(shown->row(49)[100 * 3], 9);                      // outside the movie
      EXPECT_EQ(shown->row(50)[116 * 3], 9);
    }
  }
}

TEST_F(MoviePlayerTest, QuickPlayerShowsTheDoubledPictureOnWhite) {
  // A picture with detail, so that the half-sums are visible.
  Surface art;
  art.resize(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = art.row(y) + x * 3;
      p[0] = std::uint8_t(x * 30);
      p[1] = std::uint8_t(y * 60);
      p[2] = std::uint8_t(200 - x * 20);
    }
  HandMovie m;
  m.frameTime = 15;
  m.width = 8;
  m.height = 4;
  m.frames = {{0, 0, 0, test::encodeJpeg(art)}};
  start("*animq OP,10,20,0\n=\n", {{"OP", test::writeHandMovie(m)}});
  engine->surfaces.window.fill(1, 2, 3);
  EXPECT_EQ(runMain(), 66);

  Surface32 decoded, doubled;
  JpegDecoder decoder;
  ASSERT_TRUE(decoder.decode(m.frames[0].jpeg, decoded).ok());
  doubled.resize(16, 8);
  doublePicture(decoded, doubled);
  const Surfaces& s = engine->surfaces;
  for (const Surface* shown : {&s.window, &s.screen})
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t want = doubled.row(y)[x];
        const std::uint8_t* p = shown->row(20 + y) + (10 + x) * 3;
        ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16, int(want & 0xFFFFFF)) << x << "," << y;
      }
  // Around the movie the screen surface is white; the window keeps what it showed.
  EXPECT_EQ(s.screen.row(19)[10 * 3], 255);
  EXPECT_EQ(s.screen.row(28)[26 * 3 + 2], 255);
  EXPECT_EQ(s.window.row(19)[10 * 3], 1);
}

TEST_F(MoviePlayerTest, QuickPlayerLeavesOutFramesThatDoNotFitAndRefusesUnusableSizes) {
  HandMovie m;
  m.frameTime = 40;
  m.width = m.height = 16;
  m.frames = {{0, 0, 0, test::flatJpeg(16, 16, frameColour(0))},
              {1, 12, 12, test::flatJpeg(8, 8, frameColour(1))},  // reaches past 16 x 16
              {0, 0, 0, test::flatJpeg(24, 16, frameColour(2))},  // wider than the movie
              {0, 0, 0, test::flatJpeg(16, 16, frameColour(3))}};
  HandMovie unusable = m;
  unusable.width = 0;
  start("*animq OP,0,0,0\n*animq BAD,0,0,0\n=\n",
        {{"OP", test::writeHandMovie(m)}, {"BAD", test::writeHandMovie(unusable)}});
  EXPECT_EQ(runMain(), 160);  // the second movie does not play at all
  EXPECT_EQ(firstShown(), (std::vector<std::pair<int, std::int64_t>>{{0, 0}, {3, 120}}));
  EXPECT_NE(warnings.find("OP frame 1"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("1 more frames left out"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("0x16 is not a size the quick player takes"), std::string::npos)
      << warnings;
}

TEST_F(MoviePlayerTest, SoundTrackPlaysFromMemoryOrAsAStreamThatTakesTheMusicsPlace) {
  HandMovie memory = keyFrames(2, 40, 16);
  memory.sound = Bytes(64, 0);
  HandMovie streamed = memory;
  streamed.soundField = kMovieStreamedSound;
  start("*anim MEM,0,0,0\n*anim STR,0,0,0\n*anim NONE,0,0,0\n=\n",
        {{"MEM", test::writeHandMovie(memory)},
         {"STR", test::writeHandMovie(streamed)},
         {"NONE", test::writeHandMovie(keyFrames(1, 40, 16))}});
  engine->vars.sys[sys::kMusicPlaying] = 2;
  EXPECT_EQ(runMain(), 200);
  ASSERT_EQ(engine->sound.started.size(), 2u);
  EXPECT_EQ(engine->sound.started[0].slot, kSlotAnimSe);
  EXPECT_EQ(engine->sound.started[0].name, "MEM");
  EXPECT_EQ(engine->sound.started[1].slot, kSlotBgm);
  EXPECT_EQ(engine->sound.started[1].name, "STR");
  // The music was replaced: a later "music 2" must start it again.
  EXPECT_EQ(engine->vars.sys[sys::kMusicPlaying], 0);
}

TEST_F(MoviePlayerTest, MissingOrDamagedMoviesDoNothingAndTheScriptGoesOn) {
  Bytes damaged = test::writeHandMovie(keyFrames(2, 40, 16));
  test::pokeI32(damaged, 0, 1000);  // tables far past the entry
  start("*anim NOSUCH,0,0,1\n*anim BAD,0,0,1\n!V001=7\n=\n", {{"BAD", damaged}});
  EXPECT_EQ(runMain(), 0);
  EXPECT_TRUE(host.shots.empty());
  EXPECT_EQ(engine->vars.val[1], 7);
  EXPECT_NE(warnings.find("no movie \"NOSUCH\""), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("BAD: movie: the tables of 1000 frames"), std::string::npos) << warnings;
  EXPECT_EQ(engine->run.busy, 0);
}

// The cut through the events file: a click at 130 ms into a 400 ms movie.
TEST(MovieCut, ClickEndsTheMovieOnlyWhenCutIsAllowedAndThenSetsS040) {
  for (const char* cut : {"0", "V001", "1"}) {
    SCOPED_TRACE(cut);
    test::Game game;
    writeAnimArchive(game, {{"OP", test::writeHandMovie(keyFrames(10, 40, 16))}});
    game.addScripts({{"main", std::string("!V001=0\n*anim OP,0,0,") + cut + "\n!V002=1\n=\n"}});
    test::Run run = test::runGame(game, "wait 130\nclick 5 5\nuntil-idle\n");
    const Json state = test::parseJson(takeStateDump(*run.engine));
    const bool cuts = std::string(cut) == "1";
    EXPECT_EQ(run.engine->vars.sys[40], cuts ? 1 : 0);
    EXPECT_EQ(run.engine->vars.val[2], 1);  // the script went on after the movie
    // The click is noticed at the next frame, which then runs out its time.
    const std::int64_t ended = state["clockMs"].get<std::int64_t>();
    if (cuts)
      EXPECT_LT(ended, 250);
    else
      EXPECT_GE(ended, 400);
    // The last frame is what stays.
    EXPECT_EQ(test::colourIndex(run.host->frame().row(6) + 6 * 3), 9);
  }
}

// A close request during a movie ends it as a click would when the script allows that;
// either way the question waits for the next "gra ".
TEST(MovieCut, CloseRequestIsAskedAtTheNextGraAfterTheMovie) {
  for (const char* cut : {"0", "1"}) {
    SCOPED_TRACE(cut);
    test::Game game;
    writeAnimArchive(game, {{"OP", test::writeHandMovie(keyFrames(10, 40, 16))}});
    game.addScripts(
        {{"main", std::string("*anim OP,0,0,") + cut + "\n!V002=1\n*gra S000 0\n!V003=1\n=\n"}});
    test::Run run = test::runGame(game, "wait 130\nquit\nanswer ok\nwait 2000\n");
    EXPECT_TRUE(run.engine->closed());
    EXPECT_EQ(run.engine->vars.sys[40], std::string(cut) == "1" ? 1 : 0);
    EXPECT_EQ(run.engine->vars.val[2], 1);  // the movie ended, by its end or by the request
    EXPECT_EQ(run.engine->vars.val[3], 0);  // "gra " asked and the game ended there
    ASSERT_EQ(run.engine->messages.size(), 1u);
    EXPECT_EQ(run.engine->messages[0].text, "ゲームを終了しますか？");
  }
}

// The same frames, once packed by torvan-tool and once written by hand, play alike.
TEST(MovieTool, MovieMadeByTheToolPlaysLikeTheOneWrittenByHand) {
  test::TempDir dir;
  HandMovie hand = keyFrames(5, 33, 24);
  std::string files;
  for (std::size_t i = 0; i < hand.frames.size(); ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    test::writeBytes(dir.file(name), hand.frames[i].jpeg);
    files += " " + name;
  }
  const auto made = test::runProgram(dir, std::string("'") + TORVAN_TOOL + "' movie encode" +
                                              files + " -o tool.mov --frame-time 33");
  ASSERT_EQ(made.status, 0) << made.err;
  const Bytes byTool = test::readBytes(dir.file("tool.mov"));
  const Bytes byHand = test::writeHandMovie(hand);

  std::vector<std::vector<Shot>> played;
  for (const Bytes* movie : {&byTool, &byHand})
    for (const char* line : {"*anim OP,30,40,0", "*animq OP,30,40,0"}) {
      test::Game game;
      writeAnimArchive(game, {{"OP", *movie}});
      game.addScripts({{"main", std::string(line) + "\n=\n"}});
      RecordingHost host;
      Engine engine(host, game.options());
      engine.formCreate();
      engine.run.firstStep = false;
      ASSERT_TRUE(LoadScenario(engine, "main", ScenarioTarget::Story));
      RunStep(engine);
      played.push_back(host.shots);
    }
  ASSERT_EQ(played[0].size(), 6u);  // five frames and the last picture left behind
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(played[std::size_t(k)].size(), played[std::size_t(k + 2)].size());
    for (std::size_t i = 0; i < played[std::size_t(k)].size(); ++i) {
      EXPECT_EQ(played[std::size_t(k)][i].at, played[std::size_t(k + 2)][i].at) << k << " " << i;
      EXPECT_EQ(played[std::size_t(k)][i].hash, played[std::size_t(k + 2)][i].hash)
          << k << " " << i;
    }
  }
}

}  // namespace
}  // namespace torvan
