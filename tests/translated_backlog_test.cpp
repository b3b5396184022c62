// The backlog read in a translation: each line the pack translates shows its translation
// over its original rows, and scrolling, the rows per screen and the voice markers work
// with the taller entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive/archive_writer.h"
#include "base/sjis.h"
#include "interpreter_support.h"
#include "text/page_text.h"
#include "text/translated_log.h"
#include "text/translation_catalog.h"

namespace torvan {
namespace {

std::string sjis(std::string_view utf8) {
  auto s = utf8ToSjis(utf8);
  EXPECT_TRUE(s) << utf8;
  return s ? *s : std::string();
}

CatalogEntry entry(const std::string& context, const std::string& original,
                   const std::string& translation, bool fuzzy = false) {
  CatalogEntry e;
  e.context = context;
  e.original = original;
  e.translation = translation;
  e.comment = "text";
  e.fuzzy = fuzzy;
  return e;
}

TEST(TranslatedLog, EachRunOfRowsFindsTheLineItCameFrom) {
  TranslationPack pack;
  Catalog c;
  c.entries = {
      entry("main@10", "　ねえ、＄０。[wait 10]どっち%20へ<みち>行く？", "Hey, ＄０. Which way?"),
      entry("main@40", "あいうえおかきくけこさしすせそ", "The long line"),
      entry("main@80", "◆まだ訳していない", "Fuzzy", true),
      entry("main@90", "選ぶ", "Choose"),
      entry("main@95", "[?V10]歩と[?V11]歩", "Steps: [?V10] and [?V11]"),
  };
  c.entries[3].comment = "choice";
  addCatalog(pack, c);
  pack.system.emplace("少女", "Girl");
  const NameSource names = [](int n) { return n == 0 ? std::string("太郎") : std::string(); };

  // What the log holds: a speaker, a line with its tags gone and the name put in, a line
  // wrapped over two rows, the same line's second row alone (its first row is gone from
  // the log), a voice, a fuzzy entry's line, a choice's text, a line with the values two
  // "[?...]" had and the page wait's empty row.
  const std::vector<std::string> rows = {
      "少女",
      "　ねえ、太郎。どっちへ行く？",
      "あいうえおかきくけこ",
      "さしすせそ",
      "@V01",
      "さしすせそ",
      "まだ訳していない",
      "選ぶ",
      "12歩と-3歩",
      "",
  };
  TextLog log;
  for (const std::string& row : rows) {
    LogChar(log, sjis(row));
    log.endLine();
  }
  struct Expected {
    int first, rows;
    const char* translation;
  };
  const Expected expected[] = {
      {0, 1, "Girl"},
      {1, 1, "Hey, ＄０. Which way?"},
      {2, 2, "The long line"},
      {4, 1, ""},
      {5, 1, ""},
      {6, 1, ""},
      {7, 1, ""},
      {8, 1, "Steps: 12 and -3"},
      {9, 1, ""},
  };
  const std::vector<LogLine> lines = translatedLog(log, pack, names);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].first, expected[i].first);
    EXPECT_EQ(lines[i].rows, expected[i].rows);
    EXPECT_EQ(lines[i].translation, expected[i].translation);
  }
  // Kept from one opening to the next, but made again once the reader renames the hero:
  // the lines read under the new name are found, not those of the old one.
  std::optional<LoggedEntries> kept;
  EXPECT_EQ(translatedLog(log, pack, keptLoggedEntries(kept, pack, names))[1].translation,
            "Hey, ＄０. Which way?");
  const NameSource renamed = [](int n) { return n == 0 ? std::string("花子") : std::string(); };
  TextLog later;
  LogChar(later, sjis("　ねえ、花子。どっちへ行く？"));
  later.endLine();
  EXPECT_EQ(translatedLog(later, pack, keptLoggedEntries(kept, pack, renamed))[0].translation,
            "Hey, ＄０. Which way?");
  EXPECT_EQ(translatedLog(log, pack, keptLoggedEntries(kept, pack, renamed))[1].translation, "");

  EXPECT_EQ(loggedLineText(sjis("[$0]さん▼残り"), names), sjis("太郎さん"));
  // A value stands for a number and nothing else.
  const std::string pattern = *loggedLineText(sjis("値は[?V1]です"), names);
  for (const char* row : {"値はです", "値は-です", "値は1x2です", "値は12です。"})
    EXPECT_FALSE(loggedValues(sjis(row), pattern)) << row;
}

// A story of `lines` text lines, each short enough for one row, with a voice before line
// `voiceAt`, after the speaker "少女"; its English pack says "In English: the line at
// main@OFFSET" for each.
void addStory(test::Game& game, int lines, int voiceAt) {
  std::string s = "!S028=1\n>少女\n";
  for (int i = 0; i < lines; ++i) {
    if (i == voiceAt) s += "*voice V01\n";
    s += "　" + std::to_string(100 + i) + "番目の行です。\n";
  }
  game.addScripts({{"main", s + "\\\n=\n"}});
  for (const auto& [file, name] : {std::pair{"qz_ogg1.tvn", "V01"}, {"qz_se0.tvn", "SSE09"}}) {
    const std::vector<ArchiveSource> entries{{name, Bytes{'x'}}};
    ASSERT_TRUE(writeArchive(game.gameDir() + "/" + file, entries, ArchiveLayout::General).ok());
  }
  const std::string pack = game.gameDir() + "/tl/en";
  const test::ProgramRun x = test::runProgram(
      game.dir, "'" TORVAN_TOOL "' tl extract '" + game.gameDir() + "' '" + pack + "'");
  ASSERT_EQ(x.status, 0) << x.err;
  for (const char* file : {"/main.po", "/system.po"}) {
    auto c = readCatalogFile(pack + file);
    ASSERT_TRUE(c);
    for (CatalogEntry& e : c->entries)
      e.translation = e.original == "少女" ? "Girl" : "In English: the line at " + e.context;
    test::writeText(pack + file, *writeCatalog(*c));
  }
  game.setSettings("[KANOVELLA]\nDelay=1\nWHEEL_MODE=1\n");
  game.tune = [](EngineOptions& o) { o.language = "en"; };
}

struct StoryInEnglish {
  test::Game game;
  StoryInEnglish(int lines, int voiceAt) { addStory(game, lines, voiceAt); }
};

// What a test reads of the list on screen.
struct Shown {
  int first = 0, last = 0;  // the entries on screen
};

Shown shownOf(const Engine& e) {
  const BacklogViewer& v = e.backlog;
  Shown s;
  auto at = [&](int line) {
    for (std::size_t i = 0; i < v.entries.size(); ++i)
      if (v.entries[i].first <= line && line < v.entries[i].first + v.entries[i].lines)
        return int(i);
    return -1;
  };
  s.first = at(v.shownFirst);
  s.last = s.first + v.shownRows - 1;
  return s;
}

TEST(TranslatedBacklog, ScrollingShowsWholeEntriesFromTheNewestToTheOldest) {
  StoryInEnglish story(60, -1);
  struct Case {
    const char* name;
    const char* events;
    bool oldestAtTop;
  };
  const Case cases[] = {
      {"opened", "", false},
      {"up arrow", "click 700 15\n", false},
      {"up arrow twice", "click 700 15\nclick 700 15\n", false},
      {"wheel up", "wheel up\n", false},
      {"bar at the top", "click 700 35\n", true},
      {"wheel past the top", "click 700 35\nwheel up\nwheel up\n", true},
      {"back down", "click 700 35\nclick 700 565\n", false},
  };
  std::map<std::string, int> offsets;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Run r = test::runGame(story.game, std::string("until-idle\nwheel up\n") + c.events);
    const Engine& e = *r.engine;
    const BacklogViewer& v = e.backlog;
    ASSERT_FALSE(v.entries.empty());
    const Shown s = shownOf(e);
    // Whole entries, as many as fit the list, the bottom one holding the line the offset
    // names and ending there.
    const auto& bottom = v.entries[std::size_t(s.last)];
    EXPECT_EQ(bottom.first + bottom.lines - 1, e.log.count - 1 - v.offset);
    EXPECT_LE(v.rowTops[std::size_t(v.shownRows)], 10 + 29 * 19);
    if (s.first > 0) {
      EXPECT_GT(v.rowTops[std::size_t(v.shownRows)] + v.entries[std::size_t(s.first - 1)].height,
                10 + 29 * 19)
          << "one more entry would have fitted";
    }
    EXPECT_EQ(v.shownFirst == 0, c.oldestAtTop);
    EXPECT_LT(v.shownRows, 29) << "taller entries: fewer of them";
    offsets[c.name] = v.offset;
  }
  // Each step of an arrow moves the list, even where it would end inside a taller entry.
  EXPECT_EQ(offsets["opened"], 0);
  EXPECT_GT(offsets["up arrow"], offsets["opened"]);
  EXPECT_GT(offsets["up arrow twice"], offsets["up arrow"]);
  EXPECT_GT(offsets["wheel up"], offsets["up arrow"]);
  EXPECT_LT(offsets["back down"], offsets["bar at the top"]);
}

TEST(TranslatedBacklog, AVoiceMarkerInATranslatedListReplaysItsVoice) {
  StoryInEnglish story(20, 12);
  test::Run probe = test::runGame(story.game, "until-idle\nwheel up\n");
  const BacklogViewer& v = probe.engine->backlog;
  const auto row = std::find(v.rowVoices.begin(), v.rowVoices.end(), "V01") - v.rowVoices.begin();
  ASSERT_LT(row, v.shownRows) << "the voice's row is on screen";
  const int y = v.rowTops[std::size_t(row)] + 5;
  // The dump lists the sounds started since the one before.
  test::Run r =
      test::runGame(story.game, "until-idle\nwheel up\nstate /dev/null\nmove 160 " +
                                    std::to_string(y) + "\nclick 160 " + std::to_string(y) + "\n");
  const Json s = test::stateOf(r);
  EXPECT_EQ(s["backlog"]["hoveredRow"].get<int>(), row);
  std::vector<std::string> sounds;
  for (const auto& sound : s["sounds"]) sounds.push_back(sound["name"].get<std::string>());
  EXPECT_EQ(sounds, std::vector<std::string>{"V01"});
}

// A pack whose font cannot be opened is no pack: the backlog is the original's, to the
// pixel.
TEST(TranslatedBacklog, WithoutAUsablePackTheListIsTheOriginals) {
  StoryInEnglish story(40, 5);
  test::Game& g = story.game;
  const std::string events = "until-idle\nwheel up\nclick 700 15\n";
  g.tune = {};
  test::Run original = test::runGame(g, events);
  test::writeText(g.gameDir() + "/tl/en/pack.json",
                  R"({"language": "en", "name": "English", "font": {"file": "gone.ttf",)"
                  R"( "size": 20}, "archives": {}})");
  g.tune = [](EngineOptions& o) { o.language = "en"; };
  test::Run broken = test::runGame(g, events);
  EXPECT_NE(broken.stderrText, "");
  EXPECT_TRUE(broken.engine->backlog.entries.empty());
  EXPECT_EQ(test::stateOf(broken)["backlog"], test::stateOf(original)["backlog"]);
  EXPECT_EQ(broken.host->frame().pixels, original.host->frame().pixels);
}

// The demo read in its English pack: a line of the backlog lays out its translation and,
// with the setting on, its original rows below it.
TEST(TranslatedBacklog, TheDemosLinesShowTheirTranslationOverTheOriginal) {
  static test::TempDir dir;
  const std::string game = dir.file("game");
  ASSERT_EQ(std::system(("bash " + std::string(TORVAN_DEMO_SOURCE) + "/build-demo.sh " +
                         TORVAN_TOOL + " " + game + " >/dev/null")
                            .c_str()),
            0);
  struct Laid {
    std::vector<BacklogViewer::Entry> entries;
    int shownRows = 0;
  };
  auto open = [&](const std::string& ini) {
    test::Game g;
    g.tune = [game](EngineOptions& o) {
      o.gameDir = game;
      o.language = "en";
    };
    g.setSettings("[KANOVELLA]\nDelay=1\n" + ini);
    // The name asked first, then a few pages, then the backlog by Backspace.
    test::Run r = test::runGame(g,
                                "until-idle\ndialog press ＯＫ\nuntil-idle\nclick 400 300\n"
                                "until-idle\nclick 400 300\nuntil-idle\nkey backspace\n");
    EXPECT_EQ(r.engine->run.gameMode, kBacklog);
    return Laid{r.engine->backlog.entries, r.engine->backlog.shownRows};
  };
  const Laid on = open("");
  const Laid off = open("[torvan]\nBacklogShowsOriginal=0\n");
  ASSERT_EQ(on.entries.size(), off.entries.size());
  int translated = 0;
  for (std::size_t i = 0; i < on.entries.size(); ++i) {
    SCOPED_TRACE(i);
    const BacklogViewer::Entry& a = on.entries[i];
    const BacklogViewer::Entry& b = off.entries[i];
    if (!a.translated) {
      EXPECT_EQ(a.height, b.height);
      continue;
    }
    ++translated;
    EXPECT_FALSE(a.translation.glyphs.empty());
    EXPECT_TRUE(a.translation.fits);
    EXPECT_LE(a.translation.widest, 690 - 150);
    // The original's rows take the difference, one small row each.
    EXPECT_EQ(a.height - b.height, a.lines * 16);
  }
  EXPECT_GE(translated, 2) << "the speaker and the first lines";
  EXPECT_GE(off.shownRows, on.shownRows) << "shorter entries: at least as many on screen";
}

}  // namespace
}  // namespace torvan
