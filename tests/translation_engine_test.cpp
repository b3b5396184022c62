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
