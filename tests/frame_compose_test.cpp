// The frame's fixed order: overlays land on top of the scene, the window and the page,
// quick buttons below the other overlays, and go with the next frame once removed.
#include "frame/compose.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "headless_support.h"

namespace torvan {
namespace {

// Each overlay paints the same 4 x 4 square (over the window's rows) in its own colour,
// so the one drawn last is the one seen.
void paintSquare(Surface& back, std::uint8_t b) {
  for (int y = 500; y < 504; ++y)
    for (int x = 100; x < 104; ++x) std::fill_n(back.row(y) + x * 3, 3, b);
}
void quickButtons(Engine&, Surface& back) {
  paintSquare(back, 200);
}
void prompt(Engine&, Surface& back) {
  paintSquare(back, 240);
}

TEST(FrameCompose, OverlaysDrawOverWindowAndTextInTheirOrderAndLeaveWhenRemoved) {
  test::PageOnScreen page;
  HeadlessHost& host = page.host;
  Engine& e = page.e;
  const std::uint8_t underneath = host.frame().row(501)[101 * 3];

  SetOverlay(e, Overlay::Prompt, prompt);
  SetOverlay(e, Overlay::QuickButtons, quickButtons);
  Redraw(e, 0);
  EXPECT_EQ(host.frame().row(501)[101 * 3], 240);  // the prompt above the quick buttons
  EXPECT_EQ(host.frame().pixels, e.surfaces.screen.pixels);

  SetOverlay(e, Overlay::Prompt, nullptr);
  Redraw(e, 0);
  EXPECT_EQ(host.frame().row(501)[101 * 3], 200);

  SetOverlay(e, Overlay::QuickButtons, nullptr);
  Redraw(e, 0);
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
    RunSceneTransition(e, 1);  // the vertical blinds, 240 ms when they run
    EXPECT_EQ(page.host.tickCount() == start, c.cut) << c.gMode << " " << c.skipState;
    EXPECT_EQ(page.host.frame().pixels, e.surfaces.screen.pixels);
  }
}

}  // namespace
}  // namespace torvan
