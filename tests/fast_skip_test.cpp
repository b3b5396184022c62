// Skipping at the machine's speed: the story meets everything a paced skip meets, in the
// same order and at the same story times, so the two end in the same state; the skip to
// the next choice stops where the reader has a decision to make or text to read; input
// stops a skip at once; a click during a sequence that takes none is kept until it ends.
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "core/fast_skip.h"
#include "core/state_dump.h"
#include "headless_support.h"
#include "json_support.h"
#include "script/waits.h"

namespace torvan {
namespace {

using test::Game;
using test::HandRun;
using test::runGame;

// Pages with counted waits, a wait tag, a sleep, random numbers, read marks, a call and a
// choice on the way, then a second choice.
const test::Scripts kStory = {
    {"main",
     "!S028=1\n"
     "　一頁目。\n\\\n"
     "*sleep 90\n"
     "!V003=R100\n"
     "*mark 1\n"
     "　二頁目%20[wait 4]です。[?V003]\n\\\n"
     "*call sub\n"
     "!V004=R1000\n"
     "*select\n{海へ\n!V001=1\n*go A\n{町へ\n!V002=1\n*go A\n}\n"
     ":A\n"
     "*mark 2\n"
     "　四頁目。\n\\\n"
     "*select\n{一\n!V005=1\n{二\n!V005=2\n}\n"
     "　五頁目。\n\\\n"},
    {"sub", "　三頁目。%5\n\\\n!V006=R7\n*return 0\n"},
};

Json parsed(const std::string& json) {
  return test::parseJson(json);
}

std::vector<std::string> keysOf(const Json& o) {
  std::vector<std::string> keys;
  for (const auto& item : o.items()) keys.push_back(item.key());
  return keys;
}

// Key by key, so that a difference names its place.
void expectSameDump(const std::string& got, const std::string& want) {
  const Json a = parsed(got), b = parsed(want);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(keysOf(a), keysOf(b));
  for (const auto& [key, value] : b.items()) {
    const Json mine = a.value(key, Json());
    EXPECT_TRUE(mine == value) << key << ": " << mine.dump().substr(0, 300) << " against "
                               << value.dump().substr(0, 300);
  }
}

TEST(FastSkip, EndsInTheStateAPacedSkipReaches) {
  struct Case {
    const char* settings;
    const char* key;  // the events' key that starts the skip
    void (*start)(Engine&);
  };
  const Case cases[] = {
      {"Seen=0\nBreakonSelect=0\n", "ctrl down", [](Engine& e) { e.keyDown(KeyCode{Key::Ctrl}); }},
      {"Seen=1\n", "ctrl down", [](Engine& e) { e.keyDown(KeyCode{Key::Ctrl}); }},
      {"Seen=0\n", "n", [](Engine& e) { e.keyPress('N'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + c.key);
    Game g;
    g.addScripts(kStory);
    g.setSettings(std::string("[KANOVELLA]\n") + c.settings);
    const std::string paced = g.dir.file("paced.json");
    auto a = runGame(g, "until-idle\nkey " + std::string(c.key) + "\nwait 4000\nstate " + paced);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    // The paced run wrote its global data at the end; the fast one starts from the same.
    std::filesystem::remove_all(g.saveDir());

    HandRun b(g);
    testing::internal::CaptureStderr();
    b.untilIdle();
    const std::int64_t keyAt = b.host.tickCount();
    c.start(*b.engine);
    while (runFastSkip(*b.engine, b.schedule, b.jump)) {
    }
    b.wait(4000 - (b.host.tickCount() - keyAt));
    const std::string fast = takeStateDump(*b.engine);
    testing::internal::GetCapturedStderr();
    expectSameDump(fast, test::readText(paced));
  }
}

TEST(FastSkip, StopsAtOnceOnAClickAKeyOrThePadsB) {
  struct Case {
    const char* what;
    void (*input)(Engine&);
  };
  const Case cases[] = {
      {"click",
       [](Engine& e) {
         e.mouseDown({400, 300}, MouseButton::Left);
       }},
      {"right click",
       [](Engine& e) {
         e.mouseDown({400, 300}, MouseButton::Right);
       }},
      {"Enter", [](Engine& e) { e.keyPress('\r'); }},
      {"Tab", [](Engine& e) { e.keyDown(KeyCode{Key::Tab}); }},
      {"pad B", [](Engine& e) { e.gamepadButton(PadButton::B, true); }},
      {"N", [](Engine& e) { e.keyPress('N'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g;
    g.addScripts(kStory);
    g.setSettings("[KANOVELLA]\nSeen=0\n");
    HandRun r(g);
    testing::internal::CaptureStderr();
    r.untilIdle();
    Engine& e = *r.engine;
    if (std::string(c.what) == "N")
      e.keyPress('N');
    else
      e.keyDown(KeyCode{Key::Ctrl});
    ASSERT_TRUE(fastSkipping(e));
    c.input(e);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(e.run.skipState, 0);
    EXPECT_FALSE(fastSkipping(e));
    // Taken for the stop alone: no menu opened, the page not released.
    EXPECT_TRUE(r.host.menusShown().empty());
    EXPECT_TRUE(isPageWait(e.run.waitMode));
    const std::int64_t frame = e.run.frame;
    EXPECT_FALSE(runFastSkip(e, r.schedule, r.jump));
    EXPECT_EQ(e.run.frame, frame);
  }
}

Json dumpAt(const std::string& path) {
  return test::parseJson(test::readText(path));
}

TEST(SkipToChoice, StopsAtUnreadTextAndAtEachChoiceWhateverTheSettingsSay) {
  // Skip and choices would go on past both by the settings alone.
  const char* starts[] = {"key n\n", "click 5 5 right\nmenu 次の選択肢までスキップ\n"};
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    Game g;
    g.addScripts(kStory);
    g.setSettings("[KANOVELLA]\nSeen=0\nBreakonSelect=0\n");
    const std::string s1 = g.dir.file("1.json"), s2 = g.dir.file("2.json"),
                      s3 = g.dir.file("3.json");
    const std::string s = start;
    // "until-idle" would end at the first page a skip passes: it waits out the skip.
    auto r =
        runGame(g, "until-idle\n" + s + "wait 3000\nstate " + s1 + "\n" + s + "wait 3000\nstate " +
                       s2 + "\nchoose 2\nwait 3000\n" + s + "wait 3000\nstate " + s3 + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The unread second page ("mark 1"): shown, and the skip over.
    const Json a = dumpAt(s1), b = dumpAt(s2), c = dumpAt(s3);
    EXPECT_EQ(a["skipState"].get<int>(), 0);
    EXPECT_EQ(a["choiceState"].get<int>(), 0);
    EXPECT_EQ(a["waitMode"].get<int>(), kPageWait);
    // On through the third page (read: no mark) to the first choice.
    EXPECT_EQ(b["skipState"].get<int>(), 0);
    EXPECT_EQ(b["choiceState"].get<int>(), 1);
    // The second item taken, the fourth page is unread and stops the story by itself;
    // from there to the second choice.
    EXPECT_EQ(c["skipState"].get<int>(), 0);
    EXPECT_EQ(c["choiceState"].get<int>(), 1);
    EXPECT_EQ(c["val"][2].get<int>(), 1);
  }
}

}  // namespace
}  // namespace torvan
