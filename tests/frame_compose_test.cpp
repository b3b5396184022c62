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

}  // namespace
}  // namespace torvan
