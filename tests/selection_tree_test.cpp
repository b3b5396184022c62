// The selection tree run headless: which branches show, the right column of the branch
// under the pointer and where it stands, and what a click calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "interpreter_support.h"

namespace torvan {
namespace {

using test::Game;
using test::play;

// A plate of w x h in one colour over an opaque mask, as the tree pictures carry it.
Surface plate(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Surface s;
  s.resize(w, 2 * h);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      if (y < h) {
        p[0] = b, p[1] = g, p[2] = r;
      } else {
        p[0] = p[1] = p[2] = 255;
      }
    }
  return s;
}

void addPictures(Game& g) {
  std::vector<ArchiveSource> entries{
      {"treelv0", *encodePicture(plate(40, 40, 0, 200, 200))},  // yellow
      {"tree1a", *encodePicture(plate(300, 40, 200, 0, 0))},    // blue
      {"tree1b", *encodePicture(plate(300, 40, 200, 0, 200))},
      {"tree2a", *encodePicture(plate(264, 40, 0, 0, 200))},  // red
      {"tree2b", *encodePicture(plate(264, 40, 0, 200, 0))},  // green
  };
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", entries, ArchiveLayout::General));
}

std::string trees() {
  std::string t =
      "道の選択,0,\n"
      "海へ,1,\n"
      " 浜辺,2,sea:SHORE\n"
      " 崖,3,cliff\n"
      "  崖の下,3,below\n"
      " 隠れ道,9,hidden\n"
      "町へ,4,town\n"
      "空の枝,5,\n"
      " 見えない,6,nothing\n"
      "長い道,7,\n";
  for (int i = 0; i < 14; ++i)
    t += " 道" + std::to_string(i) + ",8,leaf" + std::to_string(i) + "\n";
  t += "END\n閉じた木,0,\n枝,100,x\nEND\nALLEND\n";
  return t;
}

test::Scripts scripts(const std::string& tree = "0") {
  return {{"main",
           "!V100=99\n!T0001=1;T0002=1;T0003=1;T0004=1;T0005=1;T0007=1;T0008=1\n"
           "*seltree " +
               tree + "\n!V010=99\n=\n"},
          {"seltree", trees()},
          {"sea", "!V001=1\n*end\n:SHORE\n!V001=2\n*end\n"},
          {"cliff", "!V001=3\n*end\n"},
          {"leaf13", "!V001=13\n*end\n"}};
}

const TreeState& treeOf(const test::Run& r) {
  return r.engine->extras.tree;
}

bool mostly(const Surface& s, int x, int y, int channel) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return p[channel] > 150 && p[(channel + 1) % 3] < 60 && p[(channel + 2) % 3] < 60;
}

TEST(SelectionTree, ShowsTheOpenedBranchesAndTheColumnOfTheOneUnderThePointer) {
  Game g;
  addPictures(g);
  auto r = play(g, scripts(), "move 5 5\nuntil-idle\nmove 300 130\n");
  ASSERT_EQ(r.engine->run.choiceState, 6);
  const TreeState& t = treeOf(r);
  EXPECT_EQ(t.top, (std::vector<int>{1, 6, 7, 9}));
  // One level deeper only, and not the hidden path, whose flag is clear; the column
  // starts beside its branch.
  EXPECT_EQ(t.sub, (std::vector<int>{2, 3}));
  EXPECT_EQ(t.subOffset, 0);
  EXPECT_EQ(t.hoveredRow, 1);
  EXPECT_TRUE(t.target.empty());
  const Surface& f = r.host->frame();
  EXPECT_TRUE(mostly(f, 230, 118, 1));  // the hovered row lit (green)
  EXPECT_TRUE(mostly(f, 230, 162, 2));  // the next row as opened (red)
  EXPECT_TRUE(mostly(f, 495, 118, 2));  // the right column
  // VAL 100 outside 0..6 draws the first base picture.
  EXPECT_TRUE(f.row(12)[40 * 3 + 1] > 150 && f.row(12)[40 * 3 + 2] > 150);
}

TEST(SelectionTree, LongColumnsEndAtRowTwelveAndEmptyBranchesChooseNothing) {
  Game g;
  addPictures(g);
  auto r = play(g, scripts(), "until-idle\nmove 300 250\nmove 600 598\n");
  EXPECT_EQ(treeOf(r).sub.size(), 14u);
  EXPECT_EQ(treeOf(r).subOffset, 44 * 12 - 44 * 14);
  EXPECT_EQ(treeOf(r).target, "leaf13");

  Game g2;
  addPictures(g2);
  auto empty =
      play(g2, scripts(), "until-idle\nmove 300 210\nclick 300 210\nmove 600 130\nclick 600 130\n");
  EXPECT_EQ(treeOf(empty).branch, 7);
  EXPECT_TRUE(treeOf(empty).sub.empty());
  EXPECT_EQ(empty.engine->run.choiceState, 6);
  EXPECT_EQ(empty.engine->script.depth, 0);

  Game g3;
  auto closed = play(g3, scripts("1"), "until-idle\n");
  EXPECT_EQ(closed.engine->run.choiceState, 6);
  EXPECT_TRUE(treeOf(closed).top.empty());
}

TEST(SelectionTree, AChosenLineIsCalledAndTheStoryComesBackAfterTheTree) {
  struct Case {
    const char* name;
    std::string events;
    int value;
  };
  const Case cases[] = {
      {"a target with a label", "move 300 130\nmove 600 130\nclick 600 130\n", 2},
      {"a target without one calls from the start", "move 300 130\nclick 600 170\n", 3},
      {"the last row of a long column", "move 300 250\nclick 600 598\n", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    addPictures(g);
    auto r = play(g, scripts(), "until-idle\n" + c.events + "until-idle\n");
    EXPECT_EQ(r.engine->run.choiceState, 0);
    EXPECT_EQ(r.engine->vars.val[1], c.value);
    EXPECT_EQ(r.engine->vars.val[10], 99);  // back after the "seltree" line
    EXPECT_EQ(r.engine->script.depth, 0);
    EXPECT_EQ(treeOf(r).number, -1);
    // The closed tree holds none of its pictures, nor its copy of the screen.
    EXPECT_TRUE(treeOf(r).rowLit.pixels.empty());
    EXPECT_TRUE(r.engine->surfaces.spare.pixels.empty());
  }

  // A target that does not exist does nothing at all: the tree stays open.
  Game g;
  addPictures(g);
  auto r = play(g, scripts(), "until-idle\nmove 300 170\nclick 300 170\n");
  EXPECT_EQ(r.engine->run.choiceState, 6);
  EXPECT_EQ(r.engine->script.depth, 0);
  EXPECT_EQ(r.engine->vars.val[10], 0);
  EXPECT_NE(r.stderrText.find("town"), std::string::npos);

  // And a missing tree leaves the story going.
  Game g2;
  auto missing = play(g2, scripts("5"), "until-idle\n");
  EXPECT_EQ(missing.engine->run.choiceState, 0);
  EXPECT_EQ(missing.engine->vars.val[10], 99);
  EXPECT_NE(missing.stderrText.find("no tree 5"), std::string::npos);
}

}  // namespace
}  // namespace torvan
