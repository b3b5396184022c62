// The reader's ways through the demo itself, not a made-up story: a fast skip from a save
// ends where a paced one does, the skip to the next choice meets every choice of the
// story in its order, and rollback goes back and forth through the demo's pages and
// across its choices as a save would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fast_skip.h"
#include "core/state_dump.h"
#include "headless_support.h"
#include "interpreter_support.h"
#include "json_support.h"
#include "save/global_data.h"
#include "save/slots.h"

namespace torvan {
namespace {

// The demo, built once for the whole run of the tests.
const std::string& demoGame() {
  static test::TempDir dir;
  static const std::string game = [] {
    const std::string out = dir.file("game");
    const std::string cmd = "bash " + std::string(TORVAN_DEMO_SOURCE) + "/build-demo.sh " +
                            TORVAN_TOOL + " " + out + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return out;
  }();
  return game;
}

// The demo with saves and settings of its own and every page already read, so that a
// skip goes on wherever the story takes it.
void useDemo(test::Game& g) {
  const std::string game = demoGame();
  g.tune = [game](EngineOptions& o) { o.gameDir = game; };
  Bytes flags(kGlobalFlagsFileBytes, 0);
  std::fill(flags.begin() + 640, flags.end(), 0xFF);
  std::filesystem::create_directories(g.saveDir());
  test::writeBytes(g.saveDir() + "/save0.dat", flags);
}

// The story's first step asks the hero's name; the default one is taken.
const std::string kStart = "until-idle\ndialog press ＯＫ\nuntil-idle\n";
// "N", and time enough for the skip to get through the movies and effects on its way.
const std::string kSkipOn = "key n\nwait 60000\n";
// Takes an item of the choice on screen and waits for the page after it.
std::string take(int item) {
  return "choose " + std::to_string(item) + "\nwait 1000\nuntil-idle\n";
}
// From the start to each choice of the demo's first route, the skip to the next choice
// doing the reading (the story's own save list on the way closed with Esc).
const std::string kToMainChoice = kStart + kSkipOn;
const std::string kToSeaChoice = kToMainChoice + take(1) + kSkipOn;
const std::string kToHarbourMap =
    kToSeaChoice + take(1) + kSkipOn + "dialog key esc\nwait 500\nuntil-idle\n" + kSkipOn;
const std::string kToNightChoice = kToHarbourMap + take(1) + kSkipOn + kSkipOn;

// Without what goes on whatever the reader does (the clock, the passes and ticks), the
// sounds started since the previous dump and the choices the host took for the player.
Json withoutTime(Json o) {
  for (const char* key : {"frame", "tick", "clockMs", "sounds", "choicesTaken"}) o.erase(key);
  return o;
}

// Key by key, so that a difference names its place.
void expectSameDump(const Json& a, const Json& b) {
  ASSERT_FALSE(b.empty());
  for (const auto& [key, value] : b.items()) {
    const Json mine = a.value(key, Json());
    EXPECT_TRUE(mine == value) << key << ": " << mine.dump().substr(0, 400) << "\n against "
                               << value.dump().substr(0, 400);
  }
  for (const auto& [key, value] : a.items()) EXPECT_TRUE(b.contains(key)) << key;
}

Json dumpAt(const std::string& path) {
  return test::parseJson(test::readText(path));
}

// The headless host driven by hand on its virtual clock, as fast_skip_test does it: a
// dialog nobody answers takes its default button.
HeadlessOptions answeringDialogs() {
  HeadlessOptions o;
  o.autoplay = true;
  return o;
}

TEST(DemoReader, FastAndPacedSkipFromADemoSaveEndAlike) {
  struct Case {
    const char* where;
    std::string toTheSave;  // events from the start to where the quick save is made
  };
  const Case cases[] = {
      {"the first page, through a call to the first choice", kStart},
      {"the town, through the story's save list and the harbour to its map",
       kToMainChoice + take(2)},
      {"the harbour, through the letter, the movies, the screen effects and the vista to the "
       "night's chapter card",
       kToHarbourMap + take(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    test::Game g;
    useDemo(g);
    auto made = test::runGame(g, c.toTheSave + "key q\nwait 2000\n");
    ASSERT_EQ(made.exitCode, 0) << made.stderrText;
    ASSERT_TRUE(std::filesystem::exists(slotPath(*made.engine, kQuickSaveSlot)));

    std::vector<Json> ends;
    for (bool fast : {false, true}) {
      test::HandRun r(g, answeringDialogs());
      testing::internal::CaptureStderr();
      r.untilIdle();
      ASSERT_TRUE(LoadSlot(*r.engine, kQuickSaveSlot, /*quiet=*/true));
      r.untilIdle();
      const std::int64_t keyAt = r.host.tickCount();
      r.engine->keyDown(KeyCode{Key::Ctrl});
      if (fast) {
        EXPECT_TRUE(fastSkipping(*r.engine));
        while (runFastSkip(*r.engine, r.schedule, r.jump)) {
        }
      }
      r.wait(60000 - (r.host.tickCount() - keyAt));
      ends.push_back(test::parseJson(takeStateDump(*r.engine)));
      testing::internal::GetCapturedStderr();
    }
    // The skip went a long way and stopped by itself.
    EXPECT_EQ(ends[0]["skipState"].get<int>(), 0);
    EXPECT_GT(ends[0]["frame"].get<int>(), 100);
    expectSameDump(ends[1], ends[0]);
  }
}

TEST(DemoReader, SkipToTheNextChoiceStopsAtEveryChoiceInStoryOrder) {
  struct Stop {
    const char* scenario;
    const char* firstItem;  // the choice's; "" where the skip stops for something else
    std::string goOn;       // the events that leave it
  };
  const Stop stops[] = {
      {"main", "海へ向かう", take(1)},
      {"sea", "泳いでみる", take(1)},
      // The story's own save list stops it; closed, the skip is asked for again.
      {"main", "", "dialog key esc\nwait 500\nuntil-idle\n"},
      {"harbour", "*漁船", take(1)},
      // A chapter card stops a skip to the next choice as it stops one at a choice.
      {"night", "", ""},
      {"night", "もう少し歩く", take(1)},
      // The ending roll stops every skip.
      {"main", "", ""},
  };
  test::Game g;
  useDemo(g);
  std::string events = kStart;
  for (std::size_t i = 0; i < std::size(stops); ++i)
    events += kSkipOn + "state " + g.dir.file(std::to_string(i) + ".json") + "\n" + stops[i].goOn;
  auto r = test::runGame(g, events);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  for (std::size_t i = 0; i < std::size(stops); ++i) {
    const Stop& s = stops[i];
    SCOPED_TRACE(std::to_string(i) + " " + s.scenario + " " + s.firstItem);
    const Json o = dumpAt(g.dir.file(std::to_string(i) + ".json"));
    EXPECT_EQ(o["skipState"].get<int>(), 0);
    EXPECT_EQ(test::scenarioOf(o)["current"].get<std::string>(), s.scenario);
    if (*s.firstItem) {
      EXPECT_NE(o["choiceState"].get<int>(), 0);
      ASSERT_FALSE(o["choices"].empty());
      EXPECT_EQ(o["choices"][0]["text"].get<std::string>(), s.firstItem);
    } else {
      EXPECT_EQ(o["choiceState"].get<int>(), 0);
    }
  }
  EXPECT_EQ(dumpAt(g.dir.file("2.json"))["dialog"]["kind"].get<std::string>(), "savelist");
}

TEST(DemoReader, FivePagesBackThenForwardIsWhereTheReaderWas) {
  test::Game g;
  useDemo(g);
  const std::string before = g.dir.file("before.json"), back = g.dir.file("back.json"),
                    after = g.dir.file("after.json");
  // Three pages, one in a call, the first choice, the sea's first page: back across the
  // choice and the call to the first page.
  std::string events = kStart;
  for (int i = 0; i < 4; ++i) events += "click 400 300\nuntil-idle\n";
  events += take(1) + "click 400 300\nuntil-idle\nstate " + before + "\n";
  for (int i = 0; i < 5; ++i) events += "key pageup\nwait 100\n";
  events += "state " + back + "\n";
  for (int i = 0; i < 5; ++i) events += "key pagedown\nwait 100\n";
  events += "state " + after + "\n";
  auto r = test::runGame(g, events);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Json b = dumpAt(before), k = dumpAt(back);
  EXPECT_EQ(test::scenarioOf(b)["current"].get<std::string>(), "sea");
  EXPECT_EQ(b["val"][1].get<int>(), 1);
  EXPECT_NE(test::pageRow(k, 1).find("春の終わり"), std::string::npos) << test::pageRow(k, 1);
  EXPECT_EQ(k["val"][1].get<int>(), 0);
  expectSameDump(withoutTime(dumpAt(after)), withoutTime(b));
}

TEST(DemoReader, BackAcrossAChoiceThenTheOtherItemIsTheSaveMadeAtIt) {
  struct Case {
    const char* choice;
    std::string toIt;
  };
  const Case cases[] = {
      {"the first choice", kToMainChoice},
      {"the sea's, in a call", kToSeaChoice},
      {"the harbour's map", kToHarbourMap},
      {"the night's, over full-screen text", kToNightChoice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    test::Game g;
    useDemo(g);
    // Saved at the choice, the first item taken, one page back (the last before the
    // choice), on to the choice again and the second item.
    auto rolled =
        test::runGame(g, c.toIt + "key q\nwait 2000\n" + take(1) +
                             "key pageup\nwait 100\nclick 400 300\nuntil-idle\n" + take(2));
    ASSERT_EQ(rolled.exitCode, 0) << rolled.stderrText;
    auto loaded = test::runGame(g, kStart +
                                       "click 400 300 right\nmenu クイックロード\n"
                                       "move 320 200\nclick 320 200\nwait 3000\n" +
                                       take(2));
    ASSERT_EQ(loaded.exitCode, 0) << loaded.stderrText;
    const Json x = test::stateOf(rolled), y = test::stateOf(loaded);
    EXPECT_EQ(x["choiceState"].get<int>(), 0);
    expectSameDump(withoutTime(x), withoutTime(y));
  }
}

}  // namespace
}  // namespace torvan
