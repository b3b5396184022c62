// The reader's own settings: read from their own section of the settings file, each
// doing what it says, and "--font" standing over the face the settings name.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/sjis.h"
#include "headless_support.h"
#include "text/glyph_font.h"

namespace torvan {
namespace {

TEST(ReaderSettings, ComeFromTheirOwnSectionAndTheFontOptionStandsOverTheSetting) {
  test::Game g;
  g.addScripts({{"main", "end\n"}});
  g.setSettings(
      "[KANOVELLA]\nFontName=IPA明朝\nTXBG_A=90\n[torvan]\nOpaqueWindow=1\n"
      "HighContrast=1\nRollbackWheel=1\n");
  g.tune = [](EngineOptions& o) { o.fontFace = "IPAゴシック"; };
  auto r = test::runGame(g, "wait 100\n");
  const Engine& e = *r.engine;
  EXPECT_EQ(e.settings.opaqueWindow, 1);
  EXPECT_EQ(e.settings.highContrast, 1);
  EXPECT_EQ(e.settings.rollbackWheel, 1);
  EXPECT_EQ(sjisToUtf8(e.settings.fontName), "IPAゴシック");
  // The panel's opacity rows say 255 past the fade, not the 90 of "TXBG_A".
  const Surface& src = e.surfaces.panelSource;
  ASSERT_GT(src.height, 2);
  EXPECT_EQ(src.row(src.height - 1)[0], 255);
}

TEST(ReaderSettings, HighContrastColoursAreAllBrightOnADarkWindow) {
  // Perceived brightness (ITU-R BT.601 weights), 0 to 255.
  auto brightness = [](Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
  int darkInTheGamesSet = 0;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(brightness(highContrastColour(i)), 140);
    darkInTheGamesSet += brightness(textColour(i)) < 100;
  }
  EXPECT_EQ(darkInTheGamesSet, 4);  // green, red, purple, blue
}

}  // namespace
}  // namespace torvan
