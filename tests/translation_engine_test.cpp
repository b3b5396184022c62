// A game read in a translation pack: the page shows the translation while the grid, the
// log, the state and the saves hold the original exactly as without the pack.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>

#include "dialogs/config_dialog.h"
#include "dialogs/dialog.h"
#include "dialogs/name_entry.h"
#include "interpreter_support.h"
#include "modes/slot_name_dialog.h"
#include "save/save_list.h"
#include "save/slots.h"
#include "script/choices.h"
#include "script/story_translation.h"
#include "text/backlog.h"
#include "text/font_list.h"
#include "text/message_window.h"
#include "text/page_text.h"
#include "text/system_texts.h"
#include "text/translation_catalog.h"

namespace torvan {
namespace {

const char* kMain =
    ">少女\n　坂を下りると、港は夕風の中だった。\n　灯台と倉庫が見えた。\n\\\n"
    "　次の頁。\n\\\n";

// The engine's own texts the tests look for, in the pack's language.
const std::map<std::string, std::string> kSystemEnglish = {
    {"少女", "Girl"},
    {"バックログ", "Backlog"},
    {"終了", "Quit"},
    {"確認", "Confirm"},
    {"ゲームを終了しますか？", "Quit the game?"},
    {"名前", "Name"},
    {"はい", "Yes"},
};

// The game with an English pack extracted by the tool and translated.
void addPack(test::Game& g, const char* main = kMain) {
  g.addScripts({{"main", main}});
  const std::string pack = g.gameDir() + "/tl/en";
  const test::ProgramRun x =
      test::runProgram(g.dir, "'" TORVAN_TOOL "' tl extract '" + g.gameDir() + "' '" + pack + "'");
  ASSERT_EQ(x.status, 0) << x.err;
  for (const char* file : {"/main.po", "/system.po"}) {
    auto c = readCatalogFile(pack + file);
    ASSERT_TRUE(c);
    for (CatalogEntry& e : c->entries) {
      e.translation = "In English: the line at " + e.context;
      if (auto it = kSystemEnglish.find(e.original);
          e.context.empty() && it != kSystemEnglish.end())
        e.translation = it->second;
    }
    test::writeText(pack + file, *writeCatalog(*c));
  }
}

// The pack's first line of "main" given a translation of its own.
void translateFirstLine(test::Game& g, const std::string& translation) {
  const std::string po = g.gameDir() + "/tl/en/main.po";
  auto c = readCatalogFile(po);
  ASSERT_TRUE(c);
  c->entries.at(0).translation = translation;
  test::writeText(po, *writeCatalog(*c));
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
  // The two runs save on the wall clock: the time ("YYYY/MM/DD hh:mm:ss") at the head of the
  // description may tick between them.
  if (p.slot.size() >= 19) std::fill_n(p.slot.begin(), 19, std::uint8_t{0});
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

// The player's name (the default one, in Japanese) is drawn in the message face inside
// the pack's Latin text, on the page and in the backlog: no glyph is missing.
TEST(TranslationEngine, AJapaneseNameShowsInTheMessageFaceInsideTheTranslation) {
  test::Game g;
  // S028 lets the reader open the backlog.
  addPack(g, "!S028=1\n>少女\n　ねえ、＄０。どっちへ行く？\n\\\n　次の頁。\n\\\n");
  translateFirstLine(g, "Hey, ＄０. Which way shall we go?");
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  auto nameGlyphs = [](const PageLayout& layout) {
    EXPECT_EQ(layout.missing, U"");
    int fallback = 0;
    for (const PlacedGlyph& glyph : layout.glyphs) {
      EXPECT_NE(glyph.index, 0u);
      fallback += glyph.fallback;
    }
    return fallback;
  };
  test::Run r = test::runGame(g, "until-idle\n");
  ASSERT_TRUE(pageIsTranslated(r.engine->translation));
  EXPECT_EQ(nameGlyphs(r.engine->translation.layout), 2) << "蒼 and 真";

  g.setSettings("[KANOVELLA]\nDelay=1\nWHEEL_MODE=1\n");
  test::Run b = test::runGame(g, "until-idle\nclick 400 300\nuntil-idle\nwheel up\n");
  ASSERT_EQ(b.engine->run.gameMode, kBacklog);
  int names = 0;
  for (const BacklogViewer::Entry& entry : b.engine->backlog.entries)
    if (entry.translated) names += nameGlyphs(entry.translation);
  EXPECT_EQ(names, 2);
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
    translateFirstLine(g,
                       "Going down the slope, the harbour lay in the evening wind, with the "
                       "lighthouse, the warehouse and one small fishing boat.");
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

TEST(TranslationEngine, TheEnginesOwnTextsShowInThePacksLanguage) {
  test::Game g;
  addPack(g);
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  // The menu's item is found by the caption it shows.
  test::Run r = test::runGame(g, "until-idle\nclick 400 300 right\nmenu Backlog\n");
  EXPECT_EQ(r.stderrText, "");
  Engine& e = *r.engine;
  const std::vector<MenuItem>& items = r.host->menusShown().back().items;
  EXPECT_TRUE(std::none_of(items.begin(), items.end(),
                           [](const MenuItem& i) { return i.caption == "バックログ"; }));
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const MenuItem& i) {
    return i.caption == "言語 / Language: 日本語";
  })) << "the language items read the same in every language";
  EXPECT_EQ(r.host->toolStrip().captions[0], "Quit");
  e.showMessage("確認", "ゲームを終了しますか？", MessageIcon::Question);
  EXPECT_EQ(e.messages.back().caption, "Confirm");
  EXPECT_EQ(e.messages.back().text, "Quit the game?");

  // A dialog's captions are shown translated while its controls keep their names.
  Dialog d("test", "確認");
  const int box = d.addBox(-1, 0, 0);
  d.add(ControlKind::Edit, "名前", box);
  d.translateTexts([&e](std::string_view t) { return systemText(e.translation, t).utf8; });
  EXPECT_EQ(d.caption(), "Confirm");
  ASSERT_NE(d.find("名前"), nullptr);
  EXPECT_EQ(d.find("名前")->caption, "Name");

  // Back in the original, the same texts are the original's.
  EXPECT_TRUE(setLanguage(e, "ja"));
  EXPECT_EQ(r.host->toolStrip().captions[0], "終了");
  EXPECT_EQ(systemText(e.translation, "確認").utf8, "確認");
}

// Every caption of the engine's own dialogs has an entry in the system texts, so that the
// tool writes it and a pack translates it; the note under the font list and the state of
// an empty slot are in the pack's language too.
TEST(TranslationEngine, EveryCaptionOfTheEnginesDialogsIsASystemText) {
  test::Game g;
  addPack(g);
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  test::Run r = test::runGame(g, "until-idle\n");
  Engine& e = *r.engine;
  const auto known = systemTexts();
  // The installed faces are listed by their own names.
  const std::vector<std::string> faces = japaneseFontFamilies();
  auto check = [&](Dialog d) {
    SCOPED_TRACE(d.caption());
    d.translateTexts([&](std::string_view text) {
      if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }) &&
          std::find(faces.begin(), faces.end(), text) == faces.end()) {
        EXPECT_NE(std::find(known.begin(), known.end(), text), known.end()) << text;
      }
      return systemText(e.translation, text).utf8;
    });
    return d;
  };
  Dialog config = check(buildConfigDialog(e));
  // The settings name a face that is not installed: the note says which is used.
  EXPECT_EQ(config.at("使用フォント").text, "In English: the line at ");
  check(buildNameEntry(e));
  std::optional<std::string> named;
  check(buildSlotNameDialog("", named));
  for (int mode : {kSaveListLoad, kSaveListSave}) {
    Dialog list = check(buildSaveLoadDialog(e, mode));
    EXPECT_EQ(list.at("スロット一覧").rows.at(0).at(1), "In English: the line at ")
        << "an empty slot";
  }
}

TEST(TranslationEngine, ChoicesShowTheirTranslationWhileTheListKeepsTheOriginal) {
  const char* main = ">少女\n　どこへ行こう。\n*select\n{はい\n{港へ\n}\n　着いた。\n\\\n";
  auto play = [&](bool english) {
    auto g = std::make_unique<test::Game>();
    addPack(*g, main);
    if (english) g->tune = [](EngineOptions& o) { o.language = "en"; };
    test::Run r = test::runGame(*g, "until-idle\n");
    return std::pair{std::move(g), std::move(r)};
  };
  auto [enGame, en] = play(true);
  auto [jaGame, ja] = play(false);
  ASSERT_EQ(en.stderrText, "");
  const ChoiceList& list = en.engine->script.choices;
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(std::string(list.texts[1].data()), test::sjis("港へ"));
  EXPECT_EQ(list.texts, ja.engine->script.choices.texts);
  // The rows of the choices differ on screen: the translation is drawn, not the original.
  const Surface& a = en.engine->surfaces.window;
  const Surface& b = ja.engine->surfaces.window;
  const int top = list.top, bottom = list.top + 45 * list.count;
  bool differs = false;
  for (int y = top; y < bottom && !differs; ++y)
    differs = std::memcmp(a.row(y), b.row(y), std::size_t(a.width) * 3) != 0;
  EXPECT_TRUE(differs);
}

TEST(TranslationEngine, ALoadedSaveShowsItsPageInThePacksLanguage) {
  // A quick save on the first page, then a second run on to the second page loads it.
  Played first = playFirstPage(true);
  test::Run r = test::runGame(*first.game, "until-idle\nclick 400 300\nuntil-idle\n");
  Engine& e = *r.engine;
  ASSERT_EQ(e.translation.paragraphs.size(), 1u) << "the second page";
  ASSERT_TRUE(quickLoad(e));
  ASSERT_TRUE(pageIsTranslated(e.translation));
  EXPECT_EQ(e.translation.paragraphs.size(), 2u);
  EXPECT_EQ(e.translation.shown, e.translation.layout.characters);
  EXPECT_EQ(e.surfaces.screen.pixels, first.run.engine->surfaces.screen.pixels);
}

TEST(TranslationEngine, TheSaveListNamesTheChapterInThePacksLanguage) {
  const char* main = "*title 第一章　坂道\n>少女\n　坂を下りた。\n\\\n";
  for (const bool english : {true, false}) {
    test::Game g;
    addPack(g, main);
    if (english) g.tune = [](EngineOptions& o) { o.language = "en"; };
    test::Run r = test::runGame(g, "until-idle\n");
    Engine& e = *r.engine;
    ASSERT_TRUE(SaveSlot(e, 1, true));
    const Dialog d = buildSaveLoadDialog(e, kSaveListLoad);
    const Control* list = d.find("スロット一覧");
    ASSERT_NE(list, nullptr);
    const std::string detail = list->rows.at(0).at(2);
    if (english)
      EXPECT_EQ(detail.rfind(" In English: the line at main@", 0), 0u) << detail;
    else
      EXPECT_EQ(detail, " 第一章　坂道");
  }
}

TEST(TranslationEngine, InFullScreenTextTheClickWaitIconFollowsTheLastTranslatedLetter) {
  test::Game g;
  addPack(g, "*mode 1\n　坂を下りると、港は夕風の中だった。\n\\\n");
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  test::Run r = test::runGame(g, "until-idle\n");
  Engine& e = *r.engine;
  ASSERT_TRUE(pageIsTranslated(e.translation));
  const Rect area = proportionalTextArea(true);
  const PageLayout& l = e.translation.layout;
  const auto at = translatedClickWaitPosition(e.text());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, area.x + l.end.x);
  EXPECT_EQ(at->y, area.y + l.end.y);
  EXPECT_NE(at->x, textCellPosition(true, e.page.column, e.page.row).x)
      << "not where the grid's next cell is";
  // An opaque white icon lands there.
  Surface& pic = e.surfaces.system.sysClickw;
  pic.resize(16 * 24, 48);
  pic.fill(255, 255, 255);
  DrawClickWaitIcon(e.text());
  EXPECT_EQ(e.surfaces.window.row(at->y + 12)[(at->x + 12) * 3], 254);
}

TEST(TranslationEngine, HoldingOShowsTheOriginalPageInPlace) {
  Played english = playFirstPage(true);
  Played original = playFirstPage(false);
  Engine& e = *english.run.engine;
  const auto englishPixels = e.surfaces.screen.pixels;
  e.keyDown({Key::Letter, 'O'});
  EXPECT_FALSE(pageIsTranslated(e.translation));
  EXPECT_EQ(e.surfaces.screen.pixels, original.run.engine->surfaces.screen.pixels);
  e.keyUp({Key::Letter, 'O'});
  EXPECT_TRUE(pageIsTranslated(e.translation));
  EXPECT_EQ(e.surfaces.screen.pixels, englishPixels);
}

TEST(TranslationEngine, TextOutHearsTheLanguageShown) {
  Played english = playFirstPage(true);
  const Engine& e = *english.run.engine;
  ASSERT_EQ(e.textOut.page.size(), 3u);
  EXPECT_EQ(e.textOut.page[0], "【Girl】");
  EXPECT_EQ(e.textOut.page[1].rfind("In English: the line at main@", 0), 0u) << e.textOut.page[1];
  EXPECT_EQ(e.textOut.page[2].rfind("In English: the line at main@", 0), 0u) << e.textOut.page[2];
  Played original = playFirstPage(false);
  EXPECT_EQ(original.run.engine->textOut.page[1], "　坂を下りると、港は夕風の中だった。");
}

// A value the script puts in the line ("[?V010]") shows in the translation where the
// translator wrote the same tag, typed out at its pace or all at once.
TEST(TranslationEngine, AValueTheScriptPutsInShowsInTheTranslation) {
  for (const char* delay : {"0", "1"}) {
    SCOPED_TRACE(delay);
    test::Game g;
    addPack(g, "!V010=3;V011=-12\n　[?V010]歩ごとに、[?V011]度。\n\\\n");
    translateFirstLine(g, "Every [?V010] steps, [?V011] degrees.");
    g.tune = [](EngineOptions& o) { o.language = "en"; };
    g.setSettings(std::string("[KANOVELLA]\nDelay=") + delay + "\n");
    test::Run r = test::runGame(g, "until-idle\n");
    const TranslationState& t = r.engine->translation;
    ASSERT_TRUE(pageIsTranslated(t));
    std::string shown;
    for (const TextRun& run : t.paragraphs.at(0).runs) shown += run.text;
    EXPECT_EQ(shown, "Every 3 steps, -12 degrees.");
    EXPECT_EQ(t.shown, t.layout.characters);
  }
}

// The page laid out again in another language keeps the values the original line drew:
// switched to the translation from the original, back and forth, and loaded from a save
// (which keeps them only in its text log).
TEST(TranslationEngine, AValueTheScriptPutInSurvivesAChangeOfLanguageAndALoad) {
  test::Game g;
  addPack(g, "!V010=3\n　[?V010]歩。\n!V010=9\n\\\n　次。\n\\\n");
  translateFirstLine(g, "[?V010] steps.");
  for (const char* start : {"", "en"}) {
    SCOPED_TRACE(start);
    g.tune = [start](EngineOptions& o) { o.language = start; };
    test::Run r = test::runGame(g, "until-idle\n");
    Engine& e = *r.engine;
    for (const char* language : {"ja", "en"}) ASSERT_TRUE(setLanguage(e, language));
    ASSERT_TRUE(pageIsTranslated(e.translation));
    auto shown = [&e] {
      std::string text;
      for (const TextRun& run : e.translation.paragraphs.at(0).runs) text += run.text;
      return text;
    };
    EXPECT_EQ(shown(), "3 steps.") << "the value drawn, not the variable now";

    ASSERT_TRUE(QuickSave(e));
    test::Run later = test::runGame(g, "until-idle\nclick 400 300\nuntil-idle\n");
    ASSERT_TRUE(quickLoad(*later.engine));
    ASSERT_TRUE(setLanguage(*later.engine, "en"));
    Engine& loaded = *later.engine;
    ASSERT_EQ(loaded.translation.paragraphs.size(), 1u);
    std::string text;
    for (const TextRun& run : loaded.translation.paragraphs.at(0).runs) text += run.text;
    EXPECT_EQ(text, "3 steps.") << "after a load";
  }
}

}  // namespace
}  // namespace torvan
