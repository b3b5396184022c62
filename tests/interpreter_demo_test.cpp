// The demo game, built from its sources with the tool, played to its end and back to its
// title in autoplay with its text on standard output.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

#include "headless_support.h"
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
  QJsonObject o =
      QJsonDocument::fromJson(QByteArray::fromStdString(test::readText(state))).object();
  // The story's end marks the game cleared and goes back to the title, where autoplay
  // stops at the menu.
  QJsonObject sc = o["scenario"].toObject();
  EXPECT_EQ(o["autoplayEnd"].toString(), "title");
  EXPECT_EQ(sc["current"].toString(), "STITLE");
  EXPECT_EQ(sc["depth"].toInt(), 0);
  EXPECT_NE(o["choiceState"].toInt(), 0);
  EXPECT_EQ(o["sys"].toArray()[100].toInt(), 1);
  EXPECT_EQ(o["val"].toArray()[1].toInt(), 1);  // the first choice
  // The chapter title follows the story to its last scene (a save there names it).
  EXPECT_EQ(o["chapterTitle"].toString(), "終章　最後の一日");
  EXPECT_EQ(o["strings"].toArray()[9].toString(), "終章　最後の一日");
  QJsonArray log = o["log"].toObject()["lines"].toArray();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.contains(QString("　3歩ごとに、潮の香りが強くなる。")));
  EXPECT_TRUE(log.contains(QString("　今日のことは、きっと忘れない。")));
  // The story's text on standard output as it was typed out, starting with the first page.
  const std::string text = test::readText(dir.file("text.txt"));
  EXPECT_TRUE(
      text.starts_with("【蒼真】\n　春の終わり、町外れの坂道を上っていた。\n"
                       "　振り返ると、遠くに海が光って見える。\n【少女】\n"))
      << text.substr(0, 200);
  EXPECT_NE(text.find("　今日のことは、きっと忘れない。\n"), std::string::npos);
  // The progress a save carries: pages read, gallery backgrounds seen, scenes unlocked.
  const QJsonObject global = o["global"].toObject();
  EXPECT_TRUE(global["readMarks"].toArray().contains(1));
  EXPECT_TRUE(global["picturesSeen"].toArray().contains(0));    // A001
  EXPECT_TRUE(global["scenesUnlocked"].toArray().contains(2));  // walk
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
  const QJsonObject t =
      QJsonDocument::fromJson(QByteArray::fromStdString(test::readText(tree))).object();
  EXPECT_EQ(t["choiceState"].toInt(), 6);
  EXPECT_EQ(t["extras"].toObject()["tree"].toObject()["top"].toArray().size(), 1);
  const Engine& e = *r.engine;
  EXPECT_EQ(e.script.currentName(), "STITLE");
  EXPECT_EQ(e.script.depth, 0);
  EXPECT_EQ(e.run.choiceState, 1);  // the title's menu again
}

}  // namespace
}  // namespace torvan
