// torvan-tool "save", run as the separate program players and authors run: a slot's
// fields, its thumbnail, and the global data of a save folder.
#include <gtest/gtest.h>

#include "archive/png_io.h"
#include "interpreter_support.h"
#include "save/slots.h"

namespace torvan {
namespace {

using test::Game;

// The tool's path is wrapped in single quotes so the shell takes it as one word, but args go to
// the shell as given, so callers quote any path inside them themselves, as the slot paths below
// are.
test::ProgramRun tool(const test::TempDir& dir, const std::string& args) {
  return test::runProgram(dir, "'" TORVAN_TOOL "' save " + args);
}

Json json(const std::string& text) {
  return test::parseJson(text);
}

// One quick save from a short script is read back three ways: its fields as JSON, its thumbnail as
// a PNG, and the save folder's global data.
TEST(ToolSave, ShowThumbnailAndGlobal) {
  Game g;
  auto r = test::play(g,
                      {{"main",
                        "*title 序章\n*gra S0g0 0\n!V012=-5;S040=3;F007=1;E003=1\n*mark 44\n"
                        ">語り手\n一行目\n\\\n"}},
                      "until-idle\n");
  Engine& e = *r.engine;
  ASSERT_TRUE(QuickSave(e));
  // Slot 99 is read right after QuickSave, so the test relies on the quick save landing in that
  // slot.
  const std::string slot = slotPath(e, 99);

  auto shown = tool(g.dir, "show '" + slot + "'");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const Json o = json(shown.out);
  EXPECT_EQ(o["header"]["comment"].get<std::string>(), "Quick Save");
  EXPECT_EQ(o["header"]["detail"].get<std::string>(), " 序章");
  EXPECT_EQ(o["check"].get<std::string>(), "loads");
  EXPECT_EQ(o["val"]["V012"].get<int>(), -5);
  EXPECT_EQ(o["sys"]["S040"].get<int>(), 3);
  // The script sets only F007, so the flag list is exactly [7], and the *mark 44 it passed shows
  // up as the one read mark.
  EXPECT_EQ(o["flg"], Json::array({7}));
  EXPECT_EQ(o["readMarks"], Json::array({44}));
  EXPECT_EQ(o["resume"]["waitMode"].get<int>(), 1);
  EXPECT_EQ(o["names"]["loaded"].get<std::string>(), "main");
  EXPECT_EQ(o["names"]["background"].get<std::string>(), "S0g0");
  EXPECT_EQ(o["names"]["speaker"].get<std::string>(), "語り手");
  EXPECT_EQ(o["strings"][9].get<std::string>(), "序章");
  EXPECT_EQ(o["log"]["lines"][0].get<std::string>(), "語り手");

  auto png = tool(g.dir, "thumbnail '" + slot + "' -o thumb.png");
  ASSERT_EQ(png.status, 0) << png.err;
  auto picture = readPng(g.dir.file("thumb.png"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 160);
  EXPECT_EQ(picture->height, 120);
  // Pixel (80, 60) is the thumbnail's centre, and rows hold three bytes per pixel, so 80 * 3 + 1
  // is that pixel's second byte.
  EXPECT_EQ(picture->row(60)[80 * 3 + 1], 255);  // the green scene

  auto global = tool(g.dir, "global '" + g.saveDir() + "'");
  ASSERT_EQ(global.status, 0) << global.err;
  const Json gl = json(global.out);
  // E003=1 from the script reaches the folder's global data, and mark 44 is recorded there as well
  // as in the slot.
  EXPECT_EQ(gl["save0"]["evr"], Json::array({3}));
  EXPECT_EQ(gl["save0"]["readMarks"], Json::array({44}));
  EXPECT_EQ(gl["playlists"].size(), 10u);
}

// A file of the wrong length is refused with status 1 and a message that names it and its length,
// while a file of the right length whose fields are impossible is still shown with status 0.
TEST(ToolSave, DamagedFilesAreReportedNotShown) {
  test::TempDir dir;
  test::writeBytes(dir.file("short.dat"), Bytes(1000, 0));
  auto shown = tool(dir, "show short.dat");
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.err.find("short.dat: 1000 bytes"), std::string::npos) << shown.err;
  // A slot of the right size whose fields cannot be right is shown, with the reason
  // the player would refuse it.
  Bytes bad(kSlotFileBytes, 0);
  bad[17570] = 42;  // call depth
  test::writeBytes(dir.file("bad.dat"), bad);
  shown = tool(dir, "show bad.dat");
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(json(shown.out)["check"].get<std::string>().find("call depth"), std::string::npos);
  // Status 1 covers a path that cannot be read, and status 2 a command given without its argument.
  EXPECT_EQ(tool(dir, "global nowhere").status, 1);
  EXPECT_EQ(tool(dir, "show").status, 2);
}

}  // namespace
}  // namespace torvan
