// The ending roll of "roll " and the scrolling credits of "sroll" on a virtual clock: the
// command language, where text blocks stand, waits measured from the reference point,
// the close request's pause, abort and resume, and a click that stops the credits only
// once the game has been completed.
#include "modes/ending_roll.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "headless_support.h"
#include "modes/scroll_roll.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

using test::scenarioBytes;
using test::Scripts;
using W = RollWord;

TEST(RollScript, CommandWordsAndTheirArguments) {
  struct Case {
    const char* line;
    RollWord word;
    const char* text;
  };
  const Case cases[] = {
      {"*MUSIC 3", W::Music, "3"},
      {"@gra A001,2", W::Gra, "A001,2"},
      {"*Wait\t50", W::Wait, "50"},
      {"*RESET", W::Reset, ""},
      {"*HOOK\r", W::Hook, ""},
      {"*CENTER", W::Center, ""},
      {"*CENTER  XY", W::Center, " XY"},  // the argument starts one byte after the word
      {"*WIN 0,0,800,600", W::Win, "0,0,800,600"},
      {"*PUT 1", W::Put, "1"},
      {"*ERA 0", W::Era, "0"},
      // Longer than ten letters: not a keyword, even when it starts with one.
      {"*CENTERXXXXY", W::Unknown, ""},
      {"*MUSICMUSIC 3", W::Unknown, "3"},
      {"*ABCDEFGHIJ", W::Unknown, ""},
      {"*MUSIC3", W::Unknown, ""},
      {"*", W::Unknown, ""},
      {"text", W::Text, "text"},
      {"", W::Text, ""},
      {" *MUSIC 3", W::Text, " *MUSIC 3"},
      {"line\r", W::Text, "line"},  // a Windows line end is not part of the text
  };
  for (const Case& c : cases) {
    const std::vector<RollLine> lines = readRollScript(scenarioBytes(std::string(c.line) + "\n"));
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].word, c.word) << c.line;
    EXPECT_EQ(lines[0].text, c.text) << c.line;
  }
  // Lines end with a 0 byte; the last one may lack it.
  EXPECT_EQ(readRollScript(scenarioBytes("a\n\n*PUT 0\nb")).size(), 4u);
}

TEST(RollScript, BlocksStandWhereTheirAlignmentPutsThem) {
  struct Case {
    const char* letters;  // null: the defaults
    int firstRow;         // of 3 lines in the default 400 x 400 rectangle
    int x;                // of a line 100 pixels wide
  };
  const Case cases[] = {
      {nullptr, 152, 150}, {"", 0, 0},    {"XY", 152, 150}, {"xy", 152, 150},
      {"R", 0, 300},       {"y", 152, 0}, {"YR", 152, 300}, {"RX", 0, 150},
  };
  for (const Case& c : cases) {
    const RollTextStyle style = c.letters ? readCenterLetters(c.letters) : RollTextStyle{};
    EXPECT_EQ(rollFirstRow(400, 3, style), c.firstRow) << (c.letters ? c.letters : "default");
    EXPECT_EQ(rollLineX(400, 100, style), c.x) << (c.letters ? c.letters : "default");
  }
  // A block taller than its rectangle starts above it.
  EXPECT_EQ(rollFirstRow(400, 15, RollTextStyle{}), -40);
  // "WIN" keeps the rectangle to the screen; one entirely off it is refused.
  const auto r = rollTextRect(-50, 100, 900, 700);
  ASSERT_TRUE(r);
  EXPECT_EQ((std::array{r->x, r->y, r->w, r->h}), (std::array{0, 100, 800, 500}));
  EXPECT_FALSE(rollTextRect(300, 300, 200, 400));
  EXPECT_FALSE(rollTextRect(900, 0, 1000, 600));
}

std::array<int, 3> pixel(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// Records the virtual time of every picture shown and the tool strip's states.
class RollHost : public QuietHost {
 public:
  RollHost() { now = 1000; }
  void present(const Surface& s, const Rect& r) override {
    shown.push_back(now);
    areas.push_back(r);
    frame = s;
  }
  void setToolStrip(const ToolStripState& s) override { strips.push_back(s); }

  std::vector<std::int64_t> shown;
  std::vector<Rect> areas;
  std::vector<ToolStripState> strips;
  Surface frame;
};

Surface flat(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Surface s;
  s.resize(800, 600);
  s.fill(b, g, r);
  return s;
}

// The rows and columns of `a` that differ from `b`: {top, bottom, left, right}, or
// all -1 when none do.
std::array<int, 4> changedArea(const Surface& a, const Surface& b) {
  std::array<int, 4> box{-1, -1, -1, -1};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (pixel(a, x, y) == pixel(b, x, y)) continue;
      if (box[0] < 0) box = {y, y, x, x};
      box = {box[0], y, std::min(box[2], x), std::max(box[3], x)};
    }
  return box;
}

class RollTest : public ::testing::Test, protected test::EngineOnHost<RollHost> {
 protected:
  void start(const Scripts& scripts) {
    std::vector<ArchiveSource> pictures{{"R1", *encodePicture(flat(10, 20, 30))},
                                        {"R2", *encodePicture(flat(200, 100, 50))}};
    ASSERT_TRUE(writeArchive(game.gameDir() + "/qz_gra.tvn", pictures, ArchiveLayout::General));
    EngineOnHost::start(scripts);
  }

  // The virtual time the scenario took; the times of the pictures shown count from its
  // start.
  std::int64_t run(const std::string& name) {
    host.shown.clear();
    host.areas.clear();
    host.strips.clear();
    const std::int64_t t0 = host.now;
    const std::int64_t took = runScenario(name);
    for (std::int64_t& t : host.shown) t -= t0;
    return took;
  }
};

TEST_F(RollTest, WaitsCountFromTheLastReferencePointSoFadesAreAbsorbed) {
  start({{"main", "=\n"},
         {"r", "*RESET\n*GRA R1,2\n*WAIT 50\n*PUT 2\n*WAIT 100\n*PUT 2\n*MUSIC 2\n"},
         {"early", "*WAIT 30\n*PUT 2\n*WAIT 10\n*PUT 2\n"},
         {"quick", "*RESET\n*GRA R2\n*PUT 2\n*GRA R1,5\n*PUT 2\n"},
         {"s1", "*roll r\n=\n"},
         {"s2", "*roll early\n=\n"},
         {"s3", "*roll quick\n=\n"},
         {"s4", "*roll none\n=\n"}});
  // The fade of steps of 8 takes 32 slots of 30 ms; the wait still ends 5 s after RESET.
  EXPECT_EQ(run("s1"), 15000);
  ASSERT_GE(host.shown.size(), 2u);
  EXPECT_EQ(host.shown[host.shown.size() - 2], 5000);
  EXPECT_EQ(host.shown.back(), 15000);
  EXPECT_EQ(engine->vars.sys[3], 2);
  EXPECT_EQ(engine->run.gameMode, kStory);
  EXPECT_EQ(pixel(engine->surfaces.screen, 5, 5), (std::array{10, 20, 30}));
  // Before any reference point a wait does not wait; it sets the point.
  EXPECT_EQ(run("s2"), 1000);
  EXPECT_EQ(host.shown, (std::vector<std::int64_t>{0, 1000}));
  // Steps of 16 take 16 slots; an effect number other than 1 and 2 does not fade.
  EXPECT_EQ(run("s3"), 16 * 30);
  EXPECT_EQ(host.shown.size(), 16u + 4u);
  EXPECT_EQ(pixel(host.frame, 5, 5), (std::array{10, 20, 30}));
  // A script that no archive holds does nothing.
  EXPECT_EQ(run("s4"), 0);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(engine->run.gameMode, kStory);
  EXPECT_EQ(warnings.find("GRA"), std::string::npos) << warnings;
}

TEST_F(RollTest, TextBlocksArePutInTheirRectangleAndEraseBack) {
  start({{"main", "=\n"},
         {"three", "*GRA R1,0\n一行目\n二行目\n三行目\n*PUT 0\n"},
         {"left", "*GRA R1,0\n*CENTER\n一行目\n*PUT 0\n"},
         {"keep", "*GRA R1,0\n*PUT 2\n"},
         {"fade", "*GRA R1,0\n*WIN 100,100,300,200\n文字\n*PUT 1\n"},
         {"erase", "*GRA R1,0\n文字\n*PUT 0\n*ERA 1\n"},
         {"s1", "*roll three\n=\n"},
         {"s2", "*roll left\n=\n"},
         {"s3", "*roll keep\n=\n"},
         {"s4", "*roll fade\n=\n"},
         {"s5", "*roll erase\n=\n"}});
  const Surface scene = flat(10, 20, 30);
  Surfaces& s = engine->surfaces;

  // Three centred lines in the default rectangle (200,200)-(600,600) start at y 152
  // inside it: the glyphs and their shadows stay between rows 352 and 352 + 96 + 2.
  run("s1");
  std::array<int, 4> box = changedArea(s.screen, scene);
  EXPECT_GE(box[0], 352);
  EXPECT_LT(box[0], 352 + 16);
  EXPECT_LE(box[1], 352 + 96 + 2);
  EXPECT_GT(box[2], 200);
  EXPECT_LT(box[3], 600);
  EXPECT_EQ(pixel(host.frame, 399, 399), pixel(s.screen, 399, 399));
  EXPECT_EQ(host.frame.pixels, s.screen.pixels);

  // "CENTER" alone: top and left of the rectangle.
  run("s2");
  box = changedArea(s.screen, scene);
  EXPECT_GE(box[0], 200);
  EXPECT_LT(box[0], 200 + 16);
  EXPECT_GE(box[2], 200);
  EXPECT_LT(box[2], 200 + 8);

  // PUT 2 composes nothing: the back buffer is shown as it is.
  s.screen.fill(1, 2, 3);
  run("s3");
  EXPECT_EQ(changedArea(s.screen, scene)[0], -1);
  EXPECT_EQ(host.frame.pixels, s.screen.pixels);

  // PUT 1 fades the rectangle in over 32 slots, showing only the rectangle meanwhile.
  EXPECT_EQ(run("s4"), 32 * 30);
  box = changedArea(s.screen, scene);
  EXPECT_GE(box[0], 100);
  EXPECT_LT(box[1], 200);
  EXPECT_GE(box[2], 100);
  EXPECT_LT(box[3], 300);
  ASSERT_EQ(host.areas.size(), 1u + 32u + 1u);
  EXPECT_EQ((std::array{host.areas[5].x, host.areas[5].y, host.areas[5].w, host.areas[5].h}),
            (std::array{100, 100, 200, 100}));

  // ERA 1 fades the text back into the scene.
  EXPECT_EQ(run("s5"), 32 * 30);
  EXPECT_EQ(changedArea(s.screen, scene)[0], -1);
  EXPECT_EQ(host.frame.pixels, s.screen.pixels);
}

// Headless runs through the events file: the close request during a roll, clicks
// during both sequences.
struct SequenceRun {
  test::Run run;
  std::int64_t endedMs = 0;
};

SequenceRun playSequence(const Scripts& scripts, const std::string& events) {
  test::Game g;
  std::vector<ArchiveSource> pictures{{"R1", *encodePicture(flat(10, 20, 30))}};
  EXPECT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", pictures, ArchiveLayout::General));
  g.addScripts(scripts);
  SequenceRun r{test::runGame(g, events + "until-idle\n")};
  r.endedMs = r.run.host->tickCount();
  return r;
}

TEST(RollRun, TheCloseRequestPausesTheRollAndEndsItOnlyOnYes) {
  const Scripts scripts{{"main", "*roll r\n*sleep 0\n"},
                        {"r", "*RESET\n*GRA R1\n*WAIT 100\n*MUSIC 3\n"}};
  // A click does nothing to the roll; "cancel" lets it run on to its end.
  SequenceRun kept = playSequence(scripts, "wait 2000\nclick 10 10\nquit\nanswer cancel\n");
  EXPECT_FALSE(kept.run.engine->closed());
  EXPECT_GE(kept.endedMs, 10000);
  EXPECT_LT(kept.endedMs, 10200);
  EXPECT_EQ(kept.run.engine->vars.sys[3], 3);
  EXPECT_EQ(kept.run.engine->run.gameMode, kStory);
  EXPECT_FALSE(kept.run.engine->rolls.rollPause);
  // "ok" aborts the roll where it stands and the window closes.
  SequenceRun closed = playSequence(scripts, "wait 2000\nquit\nanswer ok\n");
  EXPECT_TRUE(closed.run.engine->closed());
  EXPECT_LT(closed.endedMs, 2200);
  EXPECT_EQ(closed.run.engine->vars.sys[3], 0);
}

std::string creditLines(int n, bool closed) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "スタッフ" + std::to_string(i) + "\n";
  return closed ? text + "}\nnot a credit\n" : text;
}

TEST(ScrollRollText, LinesRunToTheClosingBraceOrTheEndOfTheData) {
  const ScrollRollText closed = readScrollRoll(scenarioBytes("a\r\n\n}\r\nb\n"));
  EXPECT_EQ(closed.lines, (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(closed.faults.empty());
  const ScrollRollText open = readScrollRoll(scenarioBytes("a\n} \nb"));
  EXPECT_EQ(open.lines, (std::vector<std::string>{"a", "} ", "b"}));
  EXPECT_EQ(open.faults.size(), 1u);
}

TEST(ScrollRollRun, TheCreditsRiseUntilTheLastTenLinesStandAtTheTop) {
  struct Case {
    int lines;
    bool closed;
    std::int64_t minMs, maxMs;
  };
  // 20 lines scroll 24 x 20 - 240 = 240 pixels at one a 30 ms slot; 10 do not scroll.
  for (const Case& c :
       {Case{20, true, 7200, 7300}, Case{10, true, 0, 100}, Case{3, false, 0, 100}}) {
    SequenceRun r = playSequence(
        {{"main", "*music 2\n*sroll\n*sleep 0\n"}, {"sroll", creditLines(c.lines, c.closed)}}, "");
    EXPECT_GE(r.endedMs, c.minMs) << c.lines;
    EXPECT_LT(r.endedMs, c.maxMs) << c.lines;
    Engine& e = *r.run.engine;
    EXPECT_EQ(e.run.gameMode, kStory);
    EXPECT_EQ(e.vars.sys[5], 0) << "the music stops when the credits end";
    EXPECT_TRUE(r.run.host->toolStrip().quit);
    // The last lines stay in the window: 3 lines stand 168 rows down, more at its top.
    const int top = 20 + std::max(0, 240 - 24 * c.lines);
    const Surface& f = r.run.host->frame();
    auto litRows = [&](int y0, int y1) {
      int lit = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 270; x < 690; ++x) lit += pixel(f, x, y)[0] > 128;
      return lit;
    };
    EXPECT_EQ(litRows(0, top), 0) << c.lines;
    EXPECT_GT(litRows(top, top + 24), 0) << c.lines;
    EXPECT_EQ(litRows(top + 24 * std::min(c.lines, 10), 600), 0) << c.lines;
    EXPECT_EQ(r.run.stderrText.find("no line \"}\"") != std::string::npos, !c.closed);
  }
}

TEST(ScrollRollRun, AClickStopsTheCreditsOnlyOnceTheGameIsCompleted) {
  struct Case {
    const char* flag;
    const char* events;
    bool early;
  };
  const Case cases[] = {
      {"E999=0", "wait 1000\nclick 400 300\n", false},
      {"E999=1", "wait 1000\nclick 400 300\n", true},
      {"E999=1", "wait 1000\nkey enter\n", true},
      // The close request ends them whatever the answer.
      {"E999=0", "wait 1000\nquit\nanswer cancel\n", true},
  };
  for (const Case& c : cases) {
    SequenceRun r = playSequence({{"main", std::string("!") + c.flag + "\n*sroll\n*sleep 0\n"},
                                  {"sroll", creditLines(20, true)}},
                                 c.events);
    EXPECT_FALSE(r.run.engine->closed());
    if (c.early)
      EXPECT_LT(r.endedMs, 1100) << c.flag << " " << c.events;
    else
      EXPECT_GE(r.endedMs, 7200) << c.flag << " " << c.events;
    EXPECT_EQ(r.run.engine->run.gameMode, kStory);
  }
}

}  // namespace
}  // namespace torvan
