// A game read in a translation pack: the page shows the translation while the grid, the
// log, the state and the saves hold the original exactly as without the pack.
#include <gtest/gtest.h>

#include "interpreter_support.h"
#include "save/slots.h"
#include "script/story_translation.h"
#include "text/translation_catalog.h"

namespace torvan {
namespace {

const char* kMain =
    ">少女\n　坂を下りると、港は夕風の中だった。\n　灯台と倉庫が見えた。\n\\\n"
    "　次の頁。\n\\\n";

// The game with an English pack extracted by the tool and translated.
void addPack(test::Game& g) {
  g.addScripts({{"main", kMain}});
  const std::string pack = g.gameDir() + "/tl/en";
  const test::ProgramRun x =
      test::runProgram(g.dir, "'" TORVAN_TOOL "' tl extract '" + g.gameDir() + "' '" + pack + "'");
  ASSERT_EQ(x.status, 0) << x.err;
  for (const char* file : {"/main.po", "/system.po"}) {
    auto c = readCatalogFile(pack + file);
    ASSERT_TRUE(c);
    for (CatalogEntry& e : c->entries) e.translation = "In English: the line at " + e.context;
    if (std::string(file) == "/system.po") c->entries.at(0).translation = "Girl";
    test::writeText(pack + file, *writeCatalog(*c));
  }
}

struct Played {
  std::unique_ptr<test::Game> game;  // the pack stays readable for a change of language
  test::Run run;
  Bytes slot;
  Json state;
};

Played playFirstPage(bool english) {
  auto game = std::make_unique<test::Game>();
  test::Game& g = *game;
  addPack(g);
  if (english) g.tune = [](EngineOptions& o) { o.language = "en"; };
  Played p{std::move(game), test::runGame(g, "until-idle\n"), {}, {}};
  Engine& e = *p.run.engine;
  EXPECT_TRUE(QuickSave(e));
  p.slot = test::readBytes(slotPath(e, 99));
  p.state = test::stateOf(p.run);
  return p;
}

TEST(TranslationEngine, TheSlotAndTheStateAreTheOriginalsWhileThePageShowsTheTranslation) {
  Played english = playFirstPage(true);
  Played original = playFirstPage(false);
  ASSERT_EQ(english.run.stderrText, "");
  const Engine& en = *english.run.engine;
  ASSERT_TRUE(pageIsTranslated(en.translation));
  EXPECT_EQ(en.translation.paragraphs.size(), 2u);
  EXPECT_EQ(en.translation.shown, en.translation.layout.characters) << "the line is all out";
  EXPECT_NE(en.surfaces.screen.pixels, original.run.engine->surfaces.screen.pixels);
  EXPECT_FALSE(pageIsTranslated(original.run.engine->translation));

  EXPECT_EQ(english.slot, original.slot);
  EXPECT_EQ(english.state, original.state);
}

TEST(TranslationEngine, ChangingTheLanguageRedrawsThePageOnScreenAtOnce) {
  Played english = playFirstPage(true);
  Played original = playFirstPage(false);
  Engine& e = *english.run.engine;
  const auto englishPixels = e.surfaces.screen.pixels;
  EXPECT_TRUE(setLanguage(e, "ja"));
  EXPECT_FALSE(pageIsTranslated(e.translation));
  EXPECT_EQ(e.surfaces.screen.pixels, original.run.engine->surfaces.screen.pixels);
  EXPECT_TRUE(setLanguage(e, "en"));
  EXPECT_TRUE(pageIsTranslated(e.translation));
  EXPECT_EQ(e.surfaces.screen.pixels, englishPixels);
}

TEST(TranslationEngine, TheTranslationAppearsAsTheOriginalIsTypedOut) {
  test::Game g;
  addPack(g);
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  // Text typed out a character at a time: the first line is under way after a few ticks.
  g.setSettings("[KANOVELLA]\nDelay=0\n");
  test::Run r = test::runGame(g, "wait 150\n");
  const TranslationState& t = r.engine->translation;
  ASSERT_TRUE(t.pageTranslated);
  EXPECT_GT(t.shown, 0u);
  EXPECT_LT(t.shown, t.layout.characters);
}

// The reader's own size and line spacing replace the pack's; a page too full at the
// size chosen steps one size down as it does at the pack's size.
TEST(TranslationEngine, TheReadersTextSizeAndLineSpacingLayThePageOut) {
  struct Laid {
    PageLayout layout;
    int packSize = 0;
    std::string warnings;
  };
  auto layOut = [](const std::string& ini) {
    test::Game g;
    addPack(g);
    // A first line long enough to take three lines of the window at most sizes.
    const std::string po = g.gameDir() + "/tl/en/main.po";
    auto c = readCatalogFile(po);
    EXPECT_TRUE(c);
    if (c) {
      c->entries.at(0).translation =
          "Going down the slope, the harbour lay in the evening wind, with the lighthouse, "
          "the warehouse and one small fishing boat.";
      test::writeText(po, *writeCatalog(*c));
    }
    g.tune = [](EngineOptions& o) { o.language = "en"; };
    g.setSettings("[torvan]\n" + ini);
    test::Run r = test::runGame(g, "until-idle\n");
    const TranslationState& t = r.engine->translation;
    EXPECT_TRUE(t.pageTranslated) << ini;
    return Laid{t.layout, t.pack ? t.pack->manifest.fontSize : 0, r.stderrText};
  };
  const Laid own = layOut("");
  ASSERT_GT(own.packSize, 0);
  EXPECT_EQ(own.layout.pixelSize, own.packSize);
  EXPECT_EQ(own.warnings, "");

  struct Case {
    const char* ini;
    int pixels;   // the size laid out at
    int spacing;  // percent of the face's line height at that size
    const char* warning;
  };
  const Case cases[] = {
      {"TranslationTextSize=26\n", 26, 100, ""},
      {"TranslationLineSpacing=150\n", own.packSize, 150, ""},
      {"TranslationTextSize=26\nTranslationLineSpacing=80\n", 26, 80, ""},
      // Too full at 40: one size down, and still too full there (said once).
      {"TranslationTextSize=40\n", oneSizeSmaller(40), 100, "does not fit"},
      // Beyond what the window can hold sensibly: read as the largest size.
      {"TranslationTextSize=99\n", oneSizeSmaller(40), 100, "TranslationTextSize: 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const Laid l = layOut(c.ini);
    EXPECT_EQ(l.layout.pixelSize, c.pixels);
    if (c.spacing != 100) {
      const Laid plain = layOut("TranslationTextSize=" + std::to_string(c.pixels) + "\n");
      EXPECT_TRUE(plain.layout.fits);
      EXPECT_EQ(l.layout.lineHeight, plain.layout.lineHeight * c.spacing / 100);
    }
    if (*c.warning)
      EXPECT_NE(l.warnings.find(c.warning), std::string::npos) << l.warnings;
    else
      EXPECT_EQ(l.warnings, "");
  }
}

TEST(TranslationEngine, ThePopupMenuOffersThePacksAndTheChoiceIsKeptForTheNextRun) {
  test::Game g;
  addPack(g);
  test::Run chosen =
      test::runGame(g, "until-idle\nclick 400 300 right\nmenu 言語 / Language: en\n");
  EXPECT_EQ(chosen.stderrText, "");
  EXPECT_TRUE(pageIsTranslated(chosen.engine->translation));
  chosen.engine.reset();
  test::Run next = test::runGame(g, "until-idle\n");
  EXPECT_TRUE(pageIsTranslated(next.engine->translation)) << "the language chosen is remembered";
  next.engine.reset();
  test::Run back =
      test::runGame(g, "until-idle\nclick 400 300 right\nmenu 言語 / Language: 日本語\n");
  EXPECT_FALSE(pageIsTranslated(back.engine->translation));
}

}  // namespace
}  // namespace torvan
