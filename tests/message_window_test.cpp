// The message window: its panel, new pages in both styles, closing, hiding and the
// click-wait icon.
#include "text/message_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archive/png_io.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "headless_support.h"
#include "platform/headless/headless_host.h"
#include "script/story_text.h"
#include "text/glyph_draw.h"
#include "text/page_text.h"
#include "text/title_card.h"
#include "text_state.h"

namespace torvan {
namespace {

// The window's own state: the panel, the page and the icon over a grey scene.
class MessageWindowTest : public ::testing::Test {
 protected:
  void put(const std::string& utf8) {
    const std::string s = *utf8ToSjis(utf8);
    for (std::size_t i = 0; i < s.size(); i += 2)
      PutChar(t.room(), std::string_view(s).substr(i, 2));
  }

  test::TextState t;
};

// The window as the story drives it: the run state held through the fade, S028 and
// skipping.
class StoryWindowTest : public ::testing::Test {
 protected:
  StoryWindowTest() : host(HeadlessOptions{}), e(std::make_unique<Engine>(host, EngineOptions{})) {
    e->surfaces.create();
    e->surfaces.scene.fill(200, 200, 200);
    e->surfaces.screen = e->surfaces.scene;
    e->surfaces.window = e->surfaces.scene;
    RebuildGlyphCache(*e);
    BuildPanelSource(*e);
  }

  void put(const std::string& utf8) {
    const std::string s = *utf8ToSjis(utf8);
    for (std::size_t i = 0; i < s.size(); i += 2)
      PutChar(e->text(), std::string_view(s).substr(i, 2));
  }

  HeadlessHost host;
  std::unique_ptr<Engine> e;
};

// The tint is blended over the scene at the panel's opacity, which fades in over the top
// 32 rows: row i at 200 * i / 32, the rows below at 200.
TEST_F(MessageWindowTest, PanelSourceFadesInOverItsTopRows) {
  BuildPanelSource(t.surfaces.panelSource, t.window, PanelTint{10, 20, 30, 200});
  BuildPanel(t.room());
  const Surface& panel = t.surfaces.panel[kPanelImage];
  const std::pair<int, int> opacity[] = {{0, 0}, {1, 6}, {31, 193}, {32, 200}, {199, 200}};
  for (auto [row, a] : opacity) {
    for (int x : {0, 400, 799}) {
      const std::uint8_t* p = panel.row(row) + x * 3;
      const std::uint8_t bgr[] = {30, 20, 10};
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p[c], ((200 * (255 - a)) >> 8) + ((bgr[c] * a) >> 8)) << row << " " << x;
    }
  }
}

TEST_F(MessageWindowTest, PanelBlendsTheSceneTowardsTheTintAndIsKeptUntilTheSceneChanges) {
  BuildPanel(t.room());
  const Surface& panel = t.surfaces.panel[kPanelImage];
  EXPECT_EQ(panel.row(0)[0], (200 * 255) >> 8);            // top row: fully transparent
  EXPECT_EQ(panel.row(100)[0], (200 * (255 - 200)) >> 8);  // tint black at 200

  t.surfaces.scene.fill(0, 0, 0);
  BuildPanel(t.room());  // still the cached panel
  EXPECT_EQ(panel.row(100)[0], (200 * 55) >> 8);
  invalidatePanel(t.window);
  BuildPanel(t.room());
  EXPECT_EQ(panel.row(100)[0], 0);
}

TEST_F(MessageWindowTest, NewPageWipesTheTextAndOpensTheWindow) {
  NewPage(t.room());
  EXPECT_TRUE(t.page.windowShown);
  EXPECT_EQ(t.page.windowState, 1);
  const Surface clean = t.surfaces.screen;
  EXPECT_EQ(clean.row(500)[0], (200 * 55) >> 8);
  put("あいう");
  EXPECT_NE(t.surfaces.screen.pixels, clean.pixels);
  NewPage(t.room());
  EXPECT_EQ(t.surfaces.screen.pixels, clean.pixels);
  EXPECT_EQ(t.surfaces.window.pixels, clean.pixels);
  EXPECT_TRUE(t.page.empty);
}

TEST_F(MessageWindowTest, FullScreenPageDarkensTheScene) {
  t.style.fullScreen = true;
  t.style.darkness = 8;
  NewPage(t.room());
  EXPECT_EQ(t.page.windowState, 2);
  EXPECT_EQ(t.surfaces.screen.row(10)[0], (200 * 128) >> 8);
  put("本");  // full screen: row 0, column 0, no indent
  int lit = 0;
  for (int y = 32; y < 32 + 35; ++y)
    for (int x = 32; x < 64; ++x) lit += t.surfaces.window.row(y)[x * 3] > 200;
  EXPECT_GT(lit, 20);
}

TEST_F(StoryWindowTest, CloseWindowWhileSkippingLeavesTheBareScene) {
  NewPage(e->text());
  put("あ");
  e->run.skipState = 1;
  const std::int64_t before = host.tickCount();
  CloseWindow(*e);
  EXPECT_EQ(host.tickCount(), before);  // no fade
  EXPECT_FALSE(e->page.windowShown);
  EXPECT_EQ(e->page.windowState, 0);
  EXPECT_EQ(e->surfaces.window.pixels, e->surfaces.scene.pixels);
  EXPECT_EQ(e->surfaces.screen.pixels, e->surfaces.scene.pixels);
}

TEST_F(StoryWindowTest, CloseWindowFadesOverTimeAndEndsOnTheScene) {
  NewPage(e->text());
  const std::int64_t before = host.tickCount();
  CloseWindow(*e);
  // 256 / 8 steps of 10 ms at most; at least a few slots when frames are on time.
  EXPECT_GT(host.tickCount(), before);
  EXPECT_LE(host.tickCount() - before, 330);
  EXPECT_EQ(e->surfaces.window.pixels, e->surfaces.scene.pixels);
  EXPECT_EQ(e->run.busy, 0);
}

// Clicks on the scene at its third message pump, as a player would during a fade.
class ClickingHost : public HeadlessHost {
 public:
  ClickingHost() : HeadlessHost(HeadlessOptions{}) {}
  void pumpEvents() override {
    HeadlessHost::pumpEvents();
    if (++pumps == 3 && engine) engine->mouseDown({400, 300}, MouseButton::Left);
  }
  Engine* engine = nullptr;
  int pumps = 0;
};

TEST(MessageWindowClose, AClickEndsTheFadeAtOnce) {
  ClickingHost host;
  Engine e(host, EngineOptions{});
  host.engine = &e;
  e.surfaces.create();
  e.surfaces.scene.fill(200, 200, 200);
  BuildPanelSource(e);
  NewPage(e.text());
  const std::int64_t before = host.tickCount();
  CloseWindow(e);
  EXPECT_LE(host.tickCount() - before, 40);  // three 10 ms slots, not the whole fade
  EXPECT_GE(host.pumps, 3);
  EXPECT_LE(host.pumps, 4);
  EXPECT_EQ(e.run.cutRequest, 0);
  EXPECT_EQ(e.run.cutAllowed, 0);
  EXPECT_EQ(e.surfaces.window.pixels, e.surfaces.scene.pixels);
  EXPECT_FALSE(e.page.windowShown);
}

TEST_F(StoryWindowTest, HideAndRestoreKeepTheScreen) {
  NewPage(e->text());
  put("あ");
  const Surface shown = e->surfaces.window;
  HideWindow(*e);  // S028 = 0: not allowed
  EXPECT_EQ(e->run.gameMode, kStory);
  e->vars.sys[28] = 1;
  HideWindow(*e);
  EXPECT_EQ(e->run.gameMode, kWindowHidden);
  EXPECT_EQ(e->surfaces.window.pixels, e->surfaces.scene.pixels);
  RestoreWindow(*e);
  EXPECT_EQ(e->run.gameMode, kStory);
  EXPECT_EQ(e->surfaces.window.pixels, shown.pixels);
}

TEST_F(MessageWindowTest, ClickIconStepsEverySecondTickWithoutTouchingTheBackBuffer) {
  // Sixteen frames of 24 x 24, frame f coloured (f * 10) on every channel, opaque.
  Surface& pic = t.surfaces.system.sysClickw;
  pic.resize(16 * 24, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 16 * 24; ++x)
      std::fill_n(pic.row(y) + x * 3, 3, y < 24 ? std::uint8_t(x / 24 * 10) : std::uint8_t(255));
  NewPage(t.room());
  const Surface back = t.surfaces.screen;
  const int expectedFrame[] = {0, 1, 1, 2, 2, 3};
  for (int frame : expectedFrame) {
    DrawClickWaitIcon(t.room());
    EXPECT_EQ(t.surfaces.window.row(570)[770 * 3], (frame * 10 * 255) >> 8);
  }
  EXPECT_EQ(t.surfaces.screen.pixels, back.pixels);
}

TEST_F(StoryWindowTest, NoClickIconWhileSkipping) {
  Surface& pic = e->surfaces.system.sysClickw;
  pic.resize(16 * 24, 48);
  pic.fill(255, 255, 255);
  NewPage(e->text());
  e->run.skipState = 1;
  const Surface before = e->surfaces.window;
  DrawClickWaitIcon(*e);
  EXPECT_EQ(e->surfaces.window.pixels, before.pixels);
  e->run.skipState = 0;  // and the same picture shows once skipping stops
  DrawClickWaitIcon(*e);
  EXPECT_NE(e->surfaces.window.pixels, before.pixels);
}

TEST(MessageWindowCommands, ModeShowsFullScreenTextAndWinCloseTheBareScene) {
  auto play = [](const std::string& script) {
    test::Game g;
    g.addScripts({{"main", script}});
    g.setSettings("[KANOVELLA]\nDelay=1\n");
    return test::runGame(g, "until-idle\n");
  };
  auto full = play("*gra S888\n*mode 1\nあいう\n\\\nend\n");
  const Surface& f = full.host->frame();
  ASSERT_EQ(f.height, 600);
  EXPECT_EQ(f.row(300)[700 * 3], (128 * 128) >> 8);  // the scene darkened by S008 = 8
  int lit = 0;
  for (int y = 32; y < 32 + 35; ++y)
    for (int x = 32; x < 32 + 3 * 36; ++x) lit += f.row(y)[x * 3] > 200;
  EXPECT_GT(lit, 60);

  auto closed = play("*gra S888\n>Ａ\nかき\n*win_close\n\\\nend\n");
  const Surface& c = closed.host->frame();
  ASSERT_EQ(c.height, 600);
  for (int y : {420, 480, 590}) EXPECT_EQ(c.row(y)[100 * 3], 128) << y;
  EXPECT_FALSE(closed.engine->page.windowShown);
}

TEST(MessageWindowCommands, RightClickHidesTheWindowAndTheNextClickBringsItBack) {
  test::Game g;
  g.addScripts({{"main", "*gra S888\n!S028=1\n>Ａ\nかき\n\\\nおわり\n\\\nend\n"}});
  g.setSettings("[KANOVELLA]\nDelay=1\nRC_MODE=1\n");
  const std::string hidden = g.dir.file("hidden.png"), back = g.dir.file("back.png");
  auto r = test::runGame(g, "until-idle\nclick 400 300 right\nwait 100\nscreenshot " + hidden +
                                "\nclick 400 300\nwait 100\nscreenshot " + back + "\n");
  auto hiddenShot = readPng(hidden), backShot = readPng(back);
  ASSERT_TRUE(hiddenShot.ok() && backShot.ok());
  EXPECT_EQ(hiddenShot->row(500)[100 * 3], 128);  // the bare scene
  EXPECT_LT(backShot->row(500)[100 * 3], 60);     // the panel again
  // The click that restored the window did not also turn the page.
  EXPECT_EQ(
      sjisToUtf8(std::string(reinterpret_cast<const char*>(r.engine->page.grid[1].data() + 2), 4)),
      "かき");
}

TEST(TitleCard, FadesTwoCentredLinesInAndHoldsThem) {
  const std::pair<std::size_t, int> heights[] = {{1, 72}, {15, 72}, {16, 48}, {23, 48}, {24, 32}};
  for (auto [bytes, height] : heights) EXPECT_EQ(titleCardHeight(bytes), height) << bytes;

  test::Game g;
  g.addScripts({{"main", "*gra S000\n*subtitle 第一章,霧の夜\n>Ａ\nあ\n\\\nend\n"}});
  g.setSettings("[KANOVELLA]\nDelay=1\n");
  const std::string shot = g.dir.file("card.png");
  auto r = test::runGame(
      g, "wait 3500\nscreenshot " + shot + "\nuntil-idle\nstate " + g.dir.file("s.json") + "\n");
  auto card = readPng(shot);
  ASSERT_TRUE(card.ok());
  auto litColumns = [&](int y0, int y1) {
    int left = 800, right = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 800; ++x)
        if (card->row(y)[x * 3] > 200) left = std::min(left, x), right = std::max(right, x);
    return std::pair{left, right};
  };
  // Six bytes: 72 pixels high, centred in the left 640 pixels at y 120.
  auto [l1, r1] = litColumns(110, 210);
  EXPECT_NEAR((l1 + r1) / 2, 320, 12);
  EXPECT_GT(r1 - l1, 150);
  auto [l2, r2] = litColumns(250, 350);
  EXPECT_NEAR((l2 + r2) / 2, 400, 12);
  EXPECT_EQ(litColumns(0, 100).second, -1);
  // The story went on once the card had been held.
  EXPECT_TRUE(r.engine->page.windowShown);
  EXPECT_GE(r.host->tickCount(), 300 + 2 * 1280 + 1500);  // 64 frames of 20 ms per line
}

}  // namespace
}  // namespace torvan
