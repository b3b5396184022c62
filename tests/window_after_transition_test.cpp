// A message window in state 2 waits for the transition: the transition runs from the
// bare scene and the window with its page joins the frame afterwards. Full-screen text
// (the one style that reaches state 2 from a script) has no panel to add.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/engine.h"
#include "frame_state.h"
#include "headless_support.h"
#include "platform/headless/headless_host.h"

namespace torvan {
namespace {

int brightIn(const Surface& f, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += f.row(y)[x * 3 + 2] > 200;
  return n;
}

TEST(WindowAfterTransition, WindowStyleStateTwoShowsThePanelAndPageAfterTheNewScene) {
  test::FrameState page;
  page.showPage();
  TextPage& p = page.text.page;
  Surfaces& s = page.text.surfaces;
  const Surface oldScene = s.scene;

  p.windowShown = false;
  p.windowState = 2;
  s.background.fill(160, 160, 160);
  Redraw(page.room(), 0, 0);

  // The transition started from the scene without the window.
  EXPECT_EQ(s.previous.pixels, oldScene.pixels);
  const Surface& f = page.text.host.frame();
  EXPECT_EQ(f.row(300)[0], 160);                   // the new scene
  EXPECT_EQ(f.row(500)[10 * 3], (160 * 55) >> 8);  // under the black panel at 200
  EXPECT_GT(brightIn(f, 80, 473, 200, 508), 40);   // the page's text
  EXPECT_EQ(f.pixels, s.screen.pixels);            // window and frame agree
  EXPECT_TRUE(p.windowShown);                      // so closing takes it away again
}

TEST(WindowAfterTransition, FullScreenTextKeepsItsDarkenedSceneWithoutAPanel) {
  test::Game g;
  // The window-style page builds a panel over grey; the full-screen page then turns
  // the window state to 2 and a cut to white follows.
  g.addScripts({{"main", "*gra S888\n>Ａ\nかき\n*mode 1\nあ\n*gra Sggg 0\n\\\nend\n"}});
  g.setSettings("[KANOVELLA]\nDelay=1\n");
  auto r = test::runGame(g, "until-idle\n");
  ASSERT_EQ(r.engine->page.windowState, 2);
  const Surface& f = r.host->frame();
  ASSERT_EQ(f.height, 600);
  // White darkened by S008 = 8 everywhere, the bottom rows included.
  for (int y : {10, 300, 420, 500, 599}) EXPECT_EQ(f.row(y)[700 * 3], (255 * 128) >> 8) << y;
  EXPECT_FALSE(r.engine->page.windowShown);
}

}  // namespace
}  // namespace torvan
