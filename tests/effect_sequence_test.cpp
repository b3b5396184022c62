// The "effect" data scenario and its player, and "scroll " over pictures larger than the
// screen, on a virtual clock: what each entry shows and when, where the window stands,
// which views a pan passes through, and how a click or a close request ends a pan.
#include "graphics/effect_sequence.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "archive/png_io.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "graphics/picture_scroll.h"
#include "headless_support.h"
#include "interpreter_support.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

using test::scenarioBytes;
using test::Scripts;
using K = EffectKind;

EffectEntry entry(K kind, int ms, std::array<std::uint8_t, 3> bgr = {}, int level = 0) {
  EffectEntry e;
  e.kind = kind;
  e.ms = ms;
  e.bgr = bgr;
  e.level = level;
  return e;
}

EffectEntry move(int x, int y, int ms) {
  EffectEntry e = entry(K::MoveWindow, ms);
  e.x = x;
  e.y = y;
  return e;
}

TEST(EffectData, LinesGiveTheirEntries) {
  struct Case {
    const char* line;
    std::vector<EffectEntry> entries;
    std::size_t faults = 0;
  };
  const Case cases[] = {
      {"F,100,Fggg,50,F,100",
       {entry(K::ShowFrame, 100), entry(K::Fill, 50, {255, 255, 255}), entry(K::ShowFrame, 100)}},
      {"N,30,30,30", {entry(K::Negative, 30), entry(K::ShowFrame, 30), entry(K::Negative, 30)}},
      {"S,20,0,8,0,-8,0,0", {move(0, 8, 20), move(0, -8, 20), move(0, 0, 20)}},
      // Red, green, blue as written, then the level character; kept blue, green, red.
      {"Fg008,40", {entry(K::Wash, 40, {0, 0, 255}, 128)}},
      {"F9a0,5", {entry(K::Fill, 5, {0, 160, 144})}},
      // Lower case reads as upper case; codes of 2, 3 and 8 characters are left out.
      {"f,10,fa,20,f00,30,F0000000,5,F123,40",
       {entry(K::ShowFrame, 10), entry(K::Fill, 40, {48, 32, 16})},
       3},
      // The list ends at a code that is not an F code, and at an empty field.
      {"F,10,X,20,F,30", {entry(K::ShowFrame, 10)}},
      {"F,10,,20,F,30", {entry(K::ShowFrame, 10)}},
      {"F,10,F", {entry(K::ShowFrame, 10)}},
      {"N,30,,30", {entry(K::Negative, 30)}},
      {"S,20,5", {}},
      // Durations past ten seconds, negative ones and moves off any screen are held.
      {"F,99999,F,-5", {entry(K::ShowFrame, 10000), entry(K::ShowFrame, 0)}, 2},
      {"S,20,5000,-9000", {move(800, -600, 20)}, 2},
      {"X,1,2,3", {}},
      {";F,100", {}},
  };
  for (const Case& c : cases) {
    const EffectSequence s =
        readEffectSequence(scenarioBytes(":E\n" + std::string(c.line) + "\n"), "E");
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.entries, c.entries) << c.line;
    EXPECT_EQ(s.faults.size(), c.faults) << c.line;
  }
}

TEST(EffectData, SectionsAreFoundByNameAndEndAtTheNextLabel) {
  const auto d = scenarioBytes(
      "F,1\n:flash\nF,5\n:FLASHY\nF,6\n:Flash\n\nF,10\n\nN,20\n:OTHER\nF,30\n:LAST\nN,7");
  const EffectSequence flash = readEffectSequence(d, "Flash");
  EXPECT_TRUE(flash.found);
  // The first section of that name (compared upper-cased) wins; empty lines are skipped.
  EXPECT_EQ(flash.entries, (std::vector{entry(K::ShowFrame, 5)}));
  const EffectSequence flashy = readEffectSequence(d, "flashy");
  EXPECT_EQ(flashy.entries, (std::vector{entry(K::ShowFrame, 6)}));
  // The last section runs to the end of the data, without a final line end.
  EXPECT_EQ(readEffectSequence(d, "last").entries, (std::vector{entry(K::Negative, 7)}));
  EXPECT_FALSE(readEffectSequence(d, "none").found);
  EXPECT_FALSE(readEffectSequence(d, "").found);
}

TEST(EffectData, ASectionKeepsItsFirst200Entries) {
  std::string line = "N";
  for (int i = 0; i < 99; ++i) line += ",1";
  const EffectSequence s =
      readEffectSequence(scenarioBytes(":E\n" + line + "\n" + line + "\n" + line), "E");
  EXPECT_EQ(s.entries.size(), kMaxEffectEntries);
  ASSERT_EQ(s.faults.size(), 1u);
  // An N line reads at most 99 durations (fields 1 to 99).
  line += ",1,1";
  EXPECT_EQ(readEffectSequence(scenarioBytes(":E\n" + line), "E").entries.size(), 99u);
}

std::array<int, 3> pixel(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// Records every picture shown and every window move with the virtual time it happened.
class TimelineHost : public QuietHost {
 public:
  TimelineHost() { now = 1000; }
  void present(const Surface& s, const Rect&) override {
    shown.push_back({now, pixel(s, 10, 10)});
    frame = s;
  }
  void pumpEvents() override {
    now += lagOnce;
    lagOnce = 0;
  }
  void setWindowOffset(int dx, int dy) override { moves.push_back({now, {dx, dy}}); }
  void setToolStrip(const ToolStripState& s) override { strips.push_back(s); }

  std::vector<std::pair<std::int64_t, std::array<int, 3>>> shown;
  std::vector<std::pair<std::int64_t, std::pair<int, int>>> moves;
  std::vector<ToolStripState> strips;
  Surface frame;
  int lagOnce = 0;
};

class PlayerTest : public ::testing::Test, protected test::EngineOnHost<TimelineHost> {
 protected:
  std::int64_t run(const std::string& name) {
    host.shown.clear();
    host.moves.clear();
    host.strips.clear();
    return runScenario(name);
  }
};

TEST_F(PlayerTest, EachEntryShowsForItsDurationAndTheFrameComesBack) {
  const std::string effects =
      ":FLASH\nF,100,Fggg,50,F,100\n:NEGA\nN,30,30,30\n:SHAKE\nS,20,0,8,0,-8,0,0\n"
      ":WASH\nFg008,40\nN,10\n";
  start({{"effect", effects},
         {"flash", "*effect FLASH\n=\n"},
         {"nega", "*effect nega\n=\n"},
         {"shake", "*effect SHAKE\n=\n"},
         {"wash", "*effect WASH\n=\n"},
         {"main", "=\n"}});
  using Shown = std::vector<std::pair<std::int64_t, std::array<int, 3>>>;
  const std::array frame{30, 60, 90};
  const std::array negative{225, 195, 165};
  const std::array white{255, 255, 255};
  // Blue and green keep half of the frame, red is half the frame plus half of full red.
  const std::array washed{15, 30, (255 * 128 + 90 * 128) >> 8};
  struct Case {
    const char* scenario;
    std::int64_t ms;
    Shown shown;
    std::vector<std::pair<std::int64_t, std::pair<int, int>>> moves;
  };
  const Case cases[] = {
      {"flash", 250, {{0, frame}, {100, white}, {150, frame}, {250, frame}}, {{250, {0, 0}}}},
      {"nega", 90, {{0, negative}, {30, frame}, {60, negative}, {90, frame}}, {{90, {0, 0}}}},
      {"shake", 60, {{60, frame}}, {{0, {0, 8}}, {20, {0, -8}}, {40, {0, 0}}, {60, {0, 0}}}},
      // The negative after a wash is made again, not the wash shown twice.
      {"wash", 50, {{0, washed}, {40, negative}, {50, frame}}, {{50, {0, 0}}}},
  };
  for (const Case& c : cases) {
    engine->surfaces.screen.fill(30, 60, 90);
    const std::int64_t t0 = host.now;
    EXPECT_EQ(run(c.scenario), c.ms) << c.scenario;
    for (auto& s : host.shown) s.first -= t0;
    for (auto& m : host.moves) m.first -= t0;
    EXPECT_EQ(host.shown, c.shown) << c.scenario;
    EXPECT_EQ(host.moves, c.moves) << c.scenario;
    EXPECT_EQ(engine->run.busy, 0);
  }
  EXPECT_EQ(warnings, "");
}

TEST_F(PlayerTest, AnEffectWithoutASectionShowsNothingAndLeavesTheWindowAlone) {
  start({{"effect", ":FLASH\nF,100\n"}, {"main", "*effect DARK\n=\n"}});
  EXPECT_EQ(run("main"), 0);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_TRUE(host.moves.empty());
  EXPECT_NE(warnings.find("no section \"DARK\""), std::string::npos) << warnings;
}

// A picture whose every pixel tells where it is: x in red and the high half of green,
// y in blue and the low half of green.
Surface coded(int w, int h) {
  Surface s;
  s.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      p[0] = std::uint8_t(y);
      p[1] = std::uint8_t((y >> 8) | ((x >> 8) << 4));
      p[2] = std::uint8_t(x);
    }
  return s;
}

std::pair<int, int> place(const std::array<int, 3>& p) {
  return {p[2] | (p[1] >> 4) << 8, p[0] | (p[1] & 15) << 8};
}

// The view's top-left corner in the picture, from the pixel the host records at (10, 10).
std::pair<int, int> viewAt(const std::array<int, 3>& p) {
  const auto [x, y] = place(p);
  return {x - 10, y - 10};
}

void addCodedPictures(test::Game& g) {
  std::vector<ArchiveSource> entries;
  for (auto [name, w, h] : {std::tuple{"T0", 800, 1200},
                            {"T1", 1000, 600},
                            {"T2", 800, 700},
                            {"T3", 900, 600},
                            {"T4", 800, 500}})
    entries.push_back({name, *encodePicture(coded(w, h))});
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", entries, ArchiveLayout::General));
}

TEST_F(PlayerTest, AScrollPansOnePixelPerPeriodFromItsStartViewToItsEndView) {
  addCodedPictures(game);
  struct Case {
    const char* line;
    std::int64_t ms;
    std::pair<int, int> start, secondPan, end;
    std::size_t pans;
    int lagMs = 0;
  };
  const Case cases[] = {
      {"*scroll T0,0,10,0", 6000, {0, 600}, {0, 599}, {0, 0}, 600},
      {"*scroll T1,1,5,0", 1000, {0, 0}, {1, 0}, {200, 0}, 200},
      {"*scroll T2,2,20,0", 2000, {0, 0}, {0, 1}, {0, 100}, 100},
      {"*scroll T3,3,10,0", 1000, {100, 0}, {99, 0}, {0, 0}, 100},
      // 35 ms lost in the first step: the pan drops frames and keeps its pace.
      {"*scroll T0,0,10,0", 6000, {0, 600}, {0, 596}, {0, 0}, 597, 35},
  };
  Scripts scripts{{"main", "=\n"}};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    scripts.push_back({"s" + std::to_string(i), std::string(cases[i].line) + "\n=\n"});
  start(scripts);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    engine->surfaces.screen.fill(1, 2, 3);
    host.lagOnce = c.lagMs;
    // The lag is spent in the transition's own dispatch otherwise: transition 0 has none.
    EXPECT_EQ(run("s" + std::to_string(i)), c.ms) << c.line;
    // The transition's cut, the pan's views, then the end view.
    ASSERT_EQ(host.shown.size(), c.pans + 2) << c.line;
    EXPECT_EQ(viewAt(host.shown[0].second), c.start) << c.line;
    EXPECT_EQ(viewAt(host.shown[1].second), c.start) << c.line;
    EXPECT_EQ(viewAt(host.shown[2].second), c.secondPan) << c.line;
    EXPECT_EQ(viewAt(host.shown.back().second), c.end) << c.line;
    EXPECT_EQ(viewAt(pixel(engine->surfaces.screen, 10, 10)), c.end) << c.line;
    EXPECT_EQ(engine->run.gameMode, kStory);
    EXPECT_EQ(engine->run.busy, 0);
    EXPECT_EQ(engine->run.cutAllowed, 0);
    // The tool strip is locked for the scroll and given back after it.
    ASSERT_EQ(host.strips.size(), 2u);
    EXPECT_FALSE(host.strips[0].quit);
    EXPECT_TRUE(host.strips[1].quit);
  }
}

TEST_F(PlayerTest, APictureNoLargerThanTheScreenShowsItsStartViewOnly) {
  addCodedPictures(game);
  start({{"main", "=\n"},
         {"small", "*scroll T4,0,10,0\n=\n"},
         {"other", "*scroll T0,9,10,0\n=\n"},
         {"missing", "*scroll NONE,0,10,0\n=\n"}});
  // 500 rows viewed from row -100: black above, the picture's top at screen row 100.
  EXPECT_EQ(run("small"), 0);
  ASSERT_EQ(host.shown.size(), 2u);
  EXPECT_EQ(pixel(engine->surfaces.screen, 10, 99), (std::array{0, 0, 0}));
  EXPECT_EQ(place(pixel(engine->surfaces.screen, 10, 100)), (std::pair{10, 0}));
  EXPECT_EQ(place(pixel(engine->surfaces.screen, 10, 599)), (std::pair{10, 499}));
  // Any other direction shows the top-left corner and does not pan.
  EXPECT_EQ(run("other"), 0);
  EXPECT_EQ(viewAt(host.shown.back().second), (std::pair{0, 0}));
  // A picture that no archive holds shows nothing and leaves the tool strip alone.
  EXPECT_EQ(run("missing"), 0);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_TRUE(host.strips.empty());
  EXPECT_NE(warnings.find("no picture \"NONE\""), std::string::npos) << warnings;
}

TEST(ScrollRun, AClickJumpsToTheEndViewAndACloseRequestEndsThePanForGraToAsk) {
  struct Case {
    const char* events;
    int cutRequest;
  };
  for (const Case& c :
       {Case{"wait 2000\nclick 400 300\nwait 100\n", 1}, Case{"wait 2000\nquit\nwait 100\n", 2}}) {
    test::Game g;
    addCodedPictures(g);
    g.addScripts({{"main", "*scroll T0,0,10,0\n*sleep 0\n"}});
    test::Run r = test::runGame(g, c.events);
    EXPECT_EQ(r.exitCode, 0);
    // Well before the 6 s the whole pan takes, on the end view.
    EXPECT_LT(r.host->tickCount(), 2500) << c.events;
    EXPECT_EQ(viewAt(pixel(r.host->frame(), 10, 10)), (std::pair{0, 0})) << c.events;
    EXPECT_EQ(r.engine->surfaces.screen.pixels, r.host->frame().pixels);
    EXPECT_EQ(r.engine->run.gameMode, kStory);
    EXPECT_EQ(r.engine->run.sleepTicks, -1);
    EXPECT_FALSE(r.engine->closed());
    // Left for the next "gra " to serve: 2 asks whether to quit.
    EXPECT_EQ(r.engine->run.cutRequest, c.cutRequest) << c.events;
  }
}

// Headless, an "S" line moves the picture as the window would: the dump says by how far,
// and the screenshot shows the scene moved with the strip it uncovers black.
TEST(ShakeRun, TheDumpAndTheScreenshotShowThePictureMoved) {
  test::Game g;
  auto r =
      test::play(g,
                 {{"effect", ":SHAKE\nS,200,-6,8,-6,8,-6,8,-6,8\n"},
                  {"main", "*gra S4g8 0\n*effect SHAKE\n=\n"}},
                 "wait 300\nstate " + g.dir.file("during.json") + "\nscreenshot " +
                     g.dir.file("during.png") + "\nwait 1000\nstate " + g.dir.file("after.json") +
                     "\nscreenshot " + g.dir.file("after.png") + "\n");
  EXPECT_EQ(r.exitCode, 0);
  const std::array<int, 3> scene{64, 255, 128}, black{0, 0, 0};
  struct Case {
    const char* name;
    Json offset = Json::array();
    // Pixels near the edges: inside the moved picture, or in the strip it uncovers.
    std::array<int, 3> top, left, right, bottom;
  };
  const Case cases[] = {{"during", {-6, 8}, black, scene, black, scene},
                        {"after", {0, 0}, scene, scene, scene, scene}};
  for (const Case& c : cases) {
    const Json state = test::parseJson(test::readText(g.dir.file(std::string(c.name) + ".json")));
    EXPECT_EQ(state["display"]["offset"], c.offset) << c.name;
    auto shot = readPng(g.dir.file(std::string(c.name) + ".png"));
    ASSERT_TRUE(shot.ok()) << c.name;
    EXPECT_EQ(pixel(*shot, 400, 7), c.top) << c.name;
    EXPECT_EQ(pixel(*shot, 0, 300), c.left) << c.name;
    EXPECT_EQ(pixel(*shot, 794, 300), c.right) << c.name;
    EXPECT_EQ(pixel(*shot, 400, 599), c.bottom) << c.name;
  }
}

}  // namespace
}  // namespace torvan
