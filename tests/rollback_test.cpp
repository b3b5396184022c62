// Rollback: PageUp puts back the story as it stood at an earlier page (picture, sprites,
// text, variables), PageDown returns to the newer pages kept, and going another way from
// an earlier page is going that way from a save made there.
#include <gtest/gtest.h>

#include <string>

#include "interpreter_support.h"
#include "save/rollback.h"

namespace torvan {
namespace {

// Ten pages, each over a picture and sprites of its own and with a value of its own.
std::string pages(int count) {
  std::string s = "!S028=1\n";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    s += "*gra A00" + std::to_string(i % 3 + 1) + " 0\n!V010=" + n + ";V011=R1000\n";
    s += "　第" + n + "頁。\n\\\n";
  }
  return s;
}

Json withoutTime(Json o) {
  // The clock, the passes and the ticks go on whatever the reader does; the sounds list
  // holds what started since the previous dump.
  for (const char* key : {"frame", "tick", "clockMs", "sounds"}) o.erase(key);
  return o;
}

TEST(Rollback, FiveBackThenFiveForwardIsWhereTheReaderWas) {
  test::Game g;
  std::string events = "until-idle\n";
  for (int i = 0; i < 8; ++i) events += "click 400 300\nuntil-idle\n";
  const std::string before = g.dir.file("before.json"), back = g.dir.file("back.json"),
                    after = g.dir.file("after.json");
  events += "state " + before + "\n";
  for (int i = 0; i < 5; ++i) events += "key pageup\nwait 100\n";
  events += "state " + back + "\n";
  for (int i = 0; i < 5; ++i) events += "key pagedown\nwait 100\n";
  events += "state " + after + "\n";
  auto r = test::play(g, {{"main", pages(10)}}, events);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  auto read = [](const std::string& f) { return test::parseJson(test::readText(f)); };
  const Json b = read(before), k = read(back), a = read(after);
  EXPECT_TRUE(test::pageRow(b, 1).find("第9頁") != std::string::npos) << test::pageRow(b, 1);
  EXPECT_TRUE(test::pageRow(k, 1).find("第4頁") != std::string::npos) << test::pageRow(k, 1);
  EXPECT_EQ(k["val"][10].get<int>(), 4);
  EXPECT_EQ(withoutTime(a), withoutTime(b));
  // Past the newest page and the oldest nothing changes; the picture and sprites come back
  // with the page.
  auto r2 = test::runGame(
      g, "until-idle\nkey pagedown\nwait 100\nkey pageup\nwait 100\nstate " + back +
             "\nclick 400 300\nuntil-idle\nclick 400 300\nuntil-idle\n"
             "click 400 300\nuntil-idle\nkey pageup\nwait 100\nkey pageup\nwait 100\n");
  EXPECT_TRUE(test::pageRow(read(back), 1).find("第1頁") != std::string::npos)
      << test::pageRow(read(back), 1);
  EXPECT_TRUE(test::pageRow(test::stateOf(r2), 1).find("第2頁") != std::string::npos)
      << test::pageRow(test::stateOf(r2), 1);
  EXPECT_EQ(r2.engine->surfaces.layers.backgroundName, "A003");
}

TEST(Rollback, BackAcrossAChoiceThenTheOtherItemIsTheSaveAtTheChoice) {
  const std::string story =
      "!S000=0;S028=1\n*gra A001 0\n　一頁目。\n\\\n!V020=R1000\n　二頁目。\n\\\n"
      "*select\n{海へ\n!V001=1\n*gra A002 0\n*go E\n{町へ\n!V002=1\n*gra A003 0\n*go E\n}\n"
      ":E\n　三頁目。\n\\\n";
  test::Game g;
  // Saved at the choice, the first item taken, one page back, the second item.
  auto rolled =
      test::play(g, {{"main", story}},
                 "until-idle\nclick 400 300\nuntil-idle\nclick 400 300\nuntil-idle\n"
                 "key q\nwait 2000\nchoose 1\nwait 200\nuntil-idle\nkey pageup\nwait 100\n"
                 "click 400 300\nuntil-idle\nchoose 2\nwait 200\nuntil-idle\n");
  ASSERT_EQ(rolled.exitCode, 0) << rolled.stderrText;
  auto loaded = test::runGame(g,
                              "until-idle\nclick 400 300 right\nmenu クイックロード\n"
                              "move 320 200\nclick 320 200\nwait 3000\nchoose 2\nwait 1000\n"
                              "until-idle\n");
  ASSERT_EQ(loaded.exitCode, 0) << loaded.stderrText;
  const Json x = test::stateOf(rolled), y = test::stateOf(loaded);
  EXPECT_EQ(x["val"][2].get<int>(), 1);
  // The first item's value went back with the page.
  EXPECT_EQ(x["val"][1].get<int>(), 0);
  for (const char* key : {"val", "flg", "page", "log", "strings", "waitMode", "pageHistory"})
    EXPECT_EQ(x[key], y[key]) << key;
  for (const char* key : {"pc", "current", "depth", "sprites"})
    EXPECT_EQ(test::scenarioOf(x)[key], test::scenarioOf(y)[key]) << key;
  EXPECT_EQ(rolled.engine->surfaces.layers.backgroundName,
            loaded.engine->surfaces.layers.backgroundName);
}

TEST(Rollback, AHundredPagesTakeLittleMemoryAndEachComesBackWhole) {
  test::Game g;
  std::string toTheEnd = "until-idle\n";
  for (int i = 1; i < 110; ++i) toTheEnd += "click 400 300\nuntil-idle\n";
  auto full = test::play(g, {{"main", pages(110)}}, toTheEnd);
  ASSERT_EQ(full.exitCode, 0) << full.stderrText;
  ASSERT_TRUE(full.engine->rollback);
  EXPECT_EQ(full.engine->rollback->pages.size(), RollbackRing::kPages);
  // Whole images took 100 x 145 kB; these pages differ by a line and a value or two.
  EXPECT_LT(full.engine->rollback->heldBytes(), 1024u * 1024u);

  // The oldest page kept, then halfway forward, then on in the story from there (the
  // newer pages go) and back again across the place where they went.
  const std::string oldest = g.dir.file("oldest.json"), middle = g.dir.file("middle.json"),
                    again = g.dir.file("again.json");
  std::string events = toTheEnd;
  for (int i = 0; i < 100; ++i) events += "key pageup\nwait 60\n";
  events += "state " + oldest + "\n";
  for (int i = 0; i < 50; ++i) events += "key pagedown\nwait 60\n";
  events += "state " + middle + "\nclick 400 300\nuntil-idle\nclick 400 300\nuntil-idle\n";
  for (int i = 0; i < 3; ++i) events += "key pageup\nwait 60\n";
  events += "state " + again + "\n";
  auto r = test::runGame(g, events);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  struct Case {
    const std::string& dump;
    int page;
  };
  for (const Case& c : {Case{oldest, 11}, Case{middle, 61}, Case{again, 60}}) {
    const Json o = test::parseJson(test::readText(c.dump));
    const std::string n = std::to_string(c.page);
    EXPECT_NE(test::pageRow(o, 1).find("第" + n + "頁"), std::string::npos) << test::pageRow(o, 1);
    EXPECT_EQ(o["val"][10].get<int>(), c.page);
  }
  EXPECT_EQ(r.engine->rollback->pages.size(), 53u);
  for (const RollbackRing::Page& p : r.engine->rollback->pages)
    EXPECT_TRUE(p.packed || p.bytes.empty());
  EXPECT_EQ(r.engine->surfaces.layers.backgroundName, "A001");  // page 60's
}

// Pages a skip went through are kept as they are until the reader reads again; stepping
// back through them gives each page whole all the same.
TEST(Rollback, PagesASkipWentThroughComeBackWhole) {
  test::Game g;
  const std::string back = g.dir.file("back.json");
  std::string events = "until-idle\nkey ctrl down\nwait 5000\nkey ctrl up\nwait 200\n";
  for (int i = 0; i < 3; ++i) events += "key pageup\nwait 60\n";
  events += "state " + back + "\n";
  auto r = test::play(g, {{"main", pages(30)}}, events, "Seen=0\n");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const RollbackRing& ring = *r.engine->rollback;
  ASSERT_EQ(ring.pages.size(), 30u);
  EXPECT_FALSE(ring.pages.front().packed) << "kept as they are while skipping";
  // The skip ran past the last page to the story's end: the first step back shows that
  // page, the next two the ones before it.
  const Json o = test::parseJson(test::readText(back));
  EXPECT_NE(test::pageRow(o, 1).find("第28頁"), std::string::npos) << test::pageRow(o, 1);
  EXPECT_EQ(o["val"][10].get<int>(), 28);
}

}  // namespace
}  // namespace torvan
