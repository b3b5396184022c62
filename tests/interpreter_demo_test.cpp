// The demo game, built from its sources with the tool, played to its end and back to its
// title in autoplay with its text on standard output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "headless_support.h"
#include "json_support.h"
#include "test_support.h"

namespace torvan {
namespace {

TEST(Demo, AutoplayReachesTheEndThroughCallsAndTheFirstChoiceAndReturnsToTheTitle) {
  test::TempDir dir;
  const std::string demo = TORVAN_DEMO_SOURCE;
  const std::string game = dir.file("game");
  ASSERT_EQ(std::system(("bash " + demo + "/build-demo.sh " + TORVAN_TOOL + " " + game).c_str()),
            0);
  const std::string state = dir.file("final.json");
  const std::string cmd = std::string(TORVAN_PLAYER) + " --headless --autoplay --game " + game +
                          " --save-dir " + dir.file("save") + " --settings " +
                          dir.file("HOLVA.ini") + " --seed 3 --final-state " + state +
                          " --text-out >" + dir.file("text.txt");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Json o = test::parseJson(test::readText(state));
  // The story's end marks the game cleared and goes back to the title, where autoplay
  // stops at the menu.
  Json sc = o["scenario"];
  EXPECT_EQ(o["autoplayEnd"].get<std::string>(), "title");
  EXPECT_EQ(sc["current"].get<std::string>(), "STITLE");
  EXPECT_EQ(sc["depth"].get<int>(), 0);
  EXPECT_NE(o["choiceState"].get<int>(), 0);
  EXPECT_EQ(o["sys"][100].get<int>(), 1);
  EXPECT_EQ(o["val"][1].get<int>(), 1);  // the first choice
  // The chapter title follows the story to its last scene (a save there names it).
  EXPECT_EQ(o["chapterTitle"].get<std::string>(), "終章　最後の一日");
  EXPECT_EQ(o["strings"][9].get<std::string>(), "終章　最後の一日");
  Json log = o["log"]["lines"];
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(test::holds(log, "　3歩ごとに、潮の香りが強くなる。"));
  EXPECT_TRUE(test::holds(log, "　今日のことは、きっと忘れない。"));
  // The story's text on standard output as it was typed out, starting with the first page.
  const std::string text = test::readText(dir.file("text.txt"));
  EXPECT_TRUE(
      text.starts_with("【蒼真】\n　春の終わり、町外れの坂道を上っていた。\n"
                       "　振り返ると、遠くに海が光って見える。\n【少女】\n"))
      << text.substr(0, 200);
  EXPECT_NE(text.find("　今日のことは、きっと忘れない。\n"), std::string::npos);
  // The progress a save carries: pages read, gallery backgrounds seen, scenes unlocked.
  const Json global = o["global"];
  EXPECT_TRUE(test::holds(global["readMarks"], 1));
  EXPECT_TRUE(test::holds(global["picturesSeen"], 0));    // A001
  EXPECT_TRUE(test::holds(global["scenesUnlocked"], 2));  // walk
}

// The title's selection tree, before any branch of the story is open, still offers its
// way back: that branch leaves the tree for the title's menu.
TEST(Demo, TheSelectionTreeHasABranchBackToTheTitle) {
  const std::string scripts = std::string(TORVAN_DEMO_SOURCE) + "/scripts/";
  test::Game g;
  g.addScripts({{"main", "*chain STITLE\n"},
                {"STITLE", test::readText(scripts + "stitle.txt")},
                {"seltree", test::readText(scripts + "seltree.txt")}});
  const std::string tree = g.dir.file("tree.json");
  // The seventh item opens the tree; its only branch stands in the first row.
  auto r = test::runGame(
      g, "choose 7\nwait 2000\nstate " + tree + "\nmove 300 130\nclick 300 130\nwait 500\n");
  const Json t = test::parseJson(test::readText(tree));
  EXPECT_EQ(t["choiceState"].get<int>(), 6);
  EXPECT_EQ(t["extras"]["tree"]["top"].size(), 1u);
  const Engine& e = *r.engine;
  EXPECT_EQ(e.script.currentName(), "STITLE");
  EXPECT_EQ(e.script.depth, 0);
  EXPECT_EQ(e.run.choiceState, 1);  // the title's menu again
}

}  // namespace
}  // namespace torvan
