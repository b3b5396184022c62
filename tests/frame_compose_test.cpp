// The frame's fixed order: overlays land on top of the scene, the window and the page,
// quick buttons below the other overlays, and go with the next frame once removed; a
// redraw says whether a click cut its transition and spends the window-over-change 2.
#include "frame/compose.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/quiet_host.h"
#include "frame_state.h"
#include "headless_support.h"
#include "script/story_frame.h"

namespace torvan {
namespace {

// Each overlay paints the same 4 x 4 square (over the window's rows) in its own colour,
// so the one drawn last is the one seen.
void paintSquare(Surface& back, std::uint8_t b) {
  for (int y = 500; y < 504; ++y)
    for (int x = 100; x < 104; ++x) std::fill_n(back.row(y) + x * 3, 3, b);
}

TEST(FrameCompose, OverlaysDrawOverWindowAndTextInTheirOrderAndLeaveWhenRemoved) {
  test::FrameState f;
  f.showPage();
  HeadlessHost& host = f.text.host;
  const std::uint8_t underneath = host.frame().row(501)[101 * 3];
  auto& draw = f.text.overlays.draw;
  OverlayDraw& prompt = draw[static_cast<std::size_t>(Overlay::Prompt)];
  OverlayDraw& quickButtons = draw[static_cast<std::size_t>(Overlay::QuickButtons)];

  prompt = [](Surface& back) { paintSquare(back, 240); };
  quickButtons = [](Surface& back) { paintSquare(back, 200); };
  Redraw(f.room(), 0, 0);
  EXPECT_EQ(host.frame().row(501)[101 * 3], 240);  // the prompt above the quick buttons
  EXPECT_EQ(host.frame().pixels, f.text.surfaces.screen.pixels);

  prompt = nullptr;
  Redraw(f.room(), 0, 0);
  EXPECT_EQ(host.frame().row(501)[101 * 3], 200);

  quickButtons = nullptr;
  Redraw(f.room(), 0, 0);
  EXPECT_EQ(host.frame().row(501)[101 * 3], underneath);
}

// The transition of a redraw runs as the player's settings and the story's state say:
// the fast graphics setting and skipping make it a cut, which takes no time.
TEST(FrameCompose, TheFastSettingAndSkippingMakeTheSceneTransitionACut) {
  struct Case {
    std::int32_t gMode;
    std::int32_t skipState;
    bool cut;
  };
  for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    test::PageOnScreen page;
    Engine& e = page.e;
    e.settings.gMode = c.gMode;
    e.run.skipState = c.skipState;
    const std::int64_t start = page.host.tickCount();
    runSceneTransition(e, 1);  // the vertical blinds, 240 ms when they run
    EXPECT_EQ(page.host.tickCount() == start, c.cut) << c.gMode << " " << c.skipState;
    EXPECT_EQ(page.host.frame().pixels, e.surfaces.screen.pixels);
  }
}

// Time moves only by sleeping; a click, when asked for, comes 50 ms into the first
// sequence that allows one.
class ClickHost : public QuietHost {
 public:
  void pumpEvents() override {
    if (run == nullptr || !click || !run->cutAllowed) return;
    if (clickAt < 0) clickAt = now + 50;
    if (now >= clickAt) {
      run->cutRequest = 1;
      click = false;
    }
  }

  SequenceState* run = nullptr;
  bool click = false;
  std::int64_t clickAt = -1;
};

// A redraw hands back what the story keeps: whether a click cut its transition, and the
// window-over-change value, whose 2 shows the bare scene at once, takes the window's
// state back to 0 and becomes 1.
TEST(FrameCompose, RedrawSaysWhetherAClickCutItAndSpendsTheWindowOverChange) {
  struct Case {
    std::int32_t windowOverChange;
    bool click;
    std::int32_t windowOverChangeAfter;
    std::int32_t windowStateAfter;
  };
  for (const Case c :
       {Case{0, false, 0, 1}, Case{1, true, 1, 1}, Case{2, false, 1, 0}, Case{2, true, 1, 0}}) {
    test::FrameState f;
    ClickHost host;
    host.run = &f.run;
    host.click = c.click;
    f.text.surfaces.background.fill(100, 100, 100);
    f.text.page.windowState = 1;
    const Redrawn r = Redraw(f.room(host), c.windowOverChange, 1);  // the vertical blinds
    EXPECT_EQ(r.cut, c.click) << c.windowOverChange;
    EXPECT_EQ(r.windowOverChange, c.windowOverChangeAfter) << c.windowOverChange;
    EXPECT_EQ(f.text.page.windowState, c.windowStateAfter) << c.windowOverChange;
    EXPECT_EQ(f.text.surfaces.window.pixels, f.text.surfaces.screen.pixels);
  }
}

// The story keeps what the redraw said in S019 and S055, each time anew.
TEST(FrameCompose, TheStoryKeepsTheCutInS019AndTheWindowOverChangeInS055) {
  for (const bool click : {false, true}) {
    test::EngineOnHost<ClickHost> g;
    g.start({{"main", "*gra S888 1\n"}});
    Engine& e = *g.engine;
    g.host.run = &e.run;
    g.host.click = click;
    auto& sys = e.vars.sys;
    sys[sys::kTransitionCut] = click ? 0 : 1;
    sys[sys::kWindowOverChange] = 2;
    g.runScenario("main");
    EXPECT_EQ(sys[sys::kTransitionCut], click ? 1 : 0);
    EXPECT_EQ(sys[sys::kWindowOverChange], 1);
  }
}

}  // namespace
}  // namespace torvan
