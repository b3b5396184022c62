// The player's progress recorded before the screens that show it exist: pictures seen
// (numbered by the gallery block "VIEW_1"), scenes unlocked (numbered by the list
// "sys_flashbak"), text read ("mark ").
#include <gtest/gtest.h>

#include "interpreter_support.h"

namespace torvan {
namespace {

using test::Game;
using test::play;

// Two pages; the header's numbered lines are slot positions, not pictures; "{" lines,
// empty lines and the page block's own keys are passed over.
constexpr const char* kView =
    ":VIEW_0\nTYPE:0\nSET:1\n}\n1:A900\n}\n"
    ":VIEW_1\nTYPE:0\nSET:2\n1:10,20\n2:200,20\nGRA:X,Y,Z\n}\n"
    "{\nGRA:P1,P2,P3\n1:a001,A002\n\n2:A003\n}\n"
    "{\n1:A004 , A005\n}\n"
    ":VIEW_2\nSET:1\n}\n1:A777\n}\n";

TEST(ProgressFlags, RecordedInPlayAndWrittenToTheGlobalData) {
  Game g;
  auto r = play(
      g,
      {{"main", "*gra a002 0\n*gra A999 0\n*gra S000 0\n*call scene_c\n*mark 5\n*mark 5\nx\n\\\n"},
       {"scene_c", "*mark 80000\n"},
       {"view", kView},
       {"sys_flashbak", ":VAL1_1\n*first\nOne,scene_a\n*second\nThree,scene_c\n:END\n"}},
      "until-idle\nquit\nanswer ok\n");
  Engine& e = *r.engine;
  EXPECT_EQ(e.extras.galleryPictures.size(), 5u);
  EXPECT_TRUE(e.vars.pictureSeen.get(1));
  for (std::size_t i : {0, 2, 3, 4}) EXPECT_FALSE(e.vars.pictureSeen.get(i)) << i;
  // The scene's line and its group's heading, nothing of the other group.
  EXPECT_TRUE(e.vars.sceneUnlocked.get(4));
  EXPECT_TRUE(e.vars.sceneUnlocked.get(3));
  EXPECT_FALSE(e.vars.sceneUnlocked.get(1));
  EXPECT_FALSE(e.vars.sceneUnlocked.get(2));
  EXPECT_TRUE(e.vars.readMarks.get(5));
  EXPECT_TRUE(e.vars.readMarks.get(80000));
  EXPECT_TRUE(e.run.textRead);  // the second "mark 5" met it set
  const Bytes save0 = test::readBytes(g.saveDir() + "/save0.dat");
  EXPECT_EQ(save0[128] & 0x02, 0x02);          // picture 1
  EXPECT_EQ(save0[384] & 0x18, 0x18);          // lines 3 and 4
  EXPECT_EQ(save0[640 + 10000] & 0x01, 0x01);  // mark 80000
}

TEST(ProgressFlags, CgfullMarksEveryGalleryPicture) {
  Game g;
  auto r = play(g, {{"main", "*cgfull\nx\n\\\n"}, {"view", kView}}, "until-idle\n");
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(r.engine->vars.pictureSeen.get(i)) << i;
  EXPECT_FALSE(r.engine->vars.pictureSeen.get(5));
}

}  // namespace
}  // namespace torvan
