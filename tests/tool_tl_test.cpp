// torvan-tool "tl", run as the separate program translators run: extraction over the demo
// and over a game that changes, the lint's findings and exit status, the counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "test_support.h"
#include "text/system_texts.h"
#include "text/translation_catalog.h"

namespace torvan {
namespace {

using test::ProgramRun;
using test::TempDir;

// Every subcommand runs through the built tool as a separate process, with dir as its working
// folder.
ProgramRun tool(const TempDir& dir, const std::string& args) {
  return test::runProgram(dir, "'" TORVAN_TOOL "' tl " + args);
}

// A catalog that fails to read is reported and then treated as empty, so the calling test keeps
// running and fails on its own checks.
Catalog catalogAt(const std::string& path) {
  auto c = readCatalogFile(path);
  EXPECT_TRUE(c) << c.error().text();
  return c ? *c : Catalog{};
}

// ASSERT_TRUE in a void helper returns only from this helper, so if writing fails the caller goes
// on with the old file in place.
void writeCatalogAt(const std::string& path, const Catalog& catalog) {
  auto text = writeCatalog(catalog);
  ASSERT_TRUE(text);
  test::writeText(path, *text);
}

// What a line of the script shows once typed out: tags and ruby gone, a number or a name
// inserted in their place.
std::regex shownAs(const std::string& original) {
  // The pattern is built byte by byte. [...] and <...> tags vanish, except [? and [$, which become
  // .* because a value or a name takes their place. %digits vanish too, and ＄ becomes .*. Every
  // other byte is escaped if the regex treats it specially. For example, "[?V10]歩" gives ".*歩".
  std::string pattern;
  for (std::size_t i = 0; i < original.size();) {
    const char c = original[i];
    if (c == '[' || c == '<') {
      const std::size_t close = original.find(c == '[' ? ']' : '>', i);
      const std::string tag = original.substr(i, close - i + 1);
      if (tag.starts_with("[?") || tag.starts_with("[$")) pattern += ".*";
      // A tag with no closing bracket swallows the rest of the line.
      i = close == std::string::npos ? original.size() : close + 1;
    } else if (c == '%') {
      ++i;
      while (i < original.size() && std::isdigit(static_cast<unsigned char>(original[i]))) ++i;
    } else if (original.compare(i, 3, "＄") == 0) {
      pattern += ".*";
      i += 6;
    } else {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
      pattern += c;
      ++i;
    }
  }
  return std::regex(pattern);
}

// The demo is built once for the whole suite and shared by its tests. The folder lives on the heap
// so that it outlasts each test and is deleted only at suite teardown.
class ToolTlDemo : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const std::string demo = TORVAN_DEMO_SOURCE;
    ASSERT_EQ(std::system(("bash " + demo + "/build-demo.sh " + TORVAN_TOOL + " " +
                           dir_->file("game") + " >/dev/null")
                              .c_str()),
              0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
};
TempDir* ToolTlDemo::dir_ = nullptr;

TEST_F(ToolTlDemo, ExtractHoldsEveryLineThePlaythroughsShow) {
  ProgramRun x = tool(*dir_, "extract game extracted --language xx");
  ASSERT_EQ(x.status, 0) << x.err;
  std::vector<std::regex> lines;
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir_->file("extracted"))) {
    if (item.path().extension() != ".po") continue;
    for (const CatalogEntry& e : catalogAt(item.path().string()).entries) {
      // Entries with an empty context are names. Every other entry is a script line and becomes a
      // pattern for the player's output.
      if (e.context.empty())
        names.insert(e.original);
      else
        lines.push_back(shownAs(e.original));
    }
  }
  const std::string player = "'" TORVAN_PLAYER "'";
  std::size_t checked = 0;
  for (const auto& events :
       std::filesystem::directory_iterator(std::string(TORVAN_DEMO_SOURCE) + "/playthrough")) {
    const std::string name = events.path().stem().string();
    // Each playthrough gets its own save folder and a settings file named after it, and seed 1
    // keeps runs repeatable.
    ProgramRun run = test::runProgram(*dir_, player + " --headless --autoplay --events '" +
                                                 events.path().string() +
                                                 "' --game game --seed 1 --save-dir save-" + name +
                                                 " --settings " + name + ".ini --text-out");
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    std::istringstream shown(run.out);
    for (std::string line; std::getline(shown, line);) {
      if (line.starts_with("【")) {
        // Speaker lines begin with 【 and end with 】, three bytes each in UTF-8, so substr(3, size
        // - 6) leaves the bare name.
        const std::string speaker = line.substr(3, line.size() - 6);
        // The player's own name is theirs, not the script's.
        if (speaker != "蒼真") {
          EXPECT_TRUE(names.count(speaker)) << name << ": " << speaker;
        }
        continue;
      }
      ++checked;
      const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::regex& r) {
        return std::regex_match(line, r);
      });
      EXPECT_TRUE(found) << name << ": no entry shows \"" << line << "\"";
    }
  }
  // At least 50 lines must have been checked, so a player that printed nothing cannot pass.
  EXPECT_GT(checked, 50u);
}

TEST_F(ToolTlDemo, TheEnglishPackIsCompleteAndLintsCleanAndSoDoesThePseudoTranslation) {
  ProgramRun lint = tool(*dir_, "lint game game/tl/en");
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out, "");
  ProgramRun stats = tool(*dir_, "stats game/tl/en");
  ASSERT_EQ(stats.status, 0) << stats.err;
  std::istringstream rows(stats.out);
  std::string row, file;
  while (std::getline(rows, row)) file = row;  // the total
  // fuzzy starts at 1 so that a total row missing its fuzzy column fails the check for 0. The
  // first word of the row, its label, is read into file and then thrown away.
  std::size_t entries = 0, translated = 0, fuzzy = 1;
  std::istringstream(file) >> file >> entries >> translated >> fuzzy;
  EXPECT_GT(entries, 90u);
  EXPECT_EQ(translated, entries) << stats.out;
  EXPECT_EQ(fuzzy, 0u);

  // The generated pseudo translation must also pass the lint with status 0. Its output is not
  // required to be empty.
  ProgramRun pseudo = tool(*dir_, "pseudo game pseudo");
  ASSERT_EQ(pseudo.status, 0) << pseudo.err;
  ProgramRun pseudoLint = tool(*dir_, "lint game pseudo");
  EXPECT_EQ(pseudoLint.status, 0) << pseudoLint.out << pseudoLint.err;
}

// A one-scenario game compiled by the tool.
void compileGame(const TempDir& dir, const std::string& source) {
  // The source goes to main.txt in dir and is compiled to qz_data.tvn there, replacing any earlier
  // build.
  test::writeText(dir.file("main.txt"), source);
  ProgramRun r = test::runProgram(dir, "'" TORVAN_TOOL "' script compile main.txt -o qz_data.tvn");
  ASSERT_EQ(r.status, 0) << r.err;
}

// The speaker goes to system.po, and main.po gets four entries in order: the first line, はい, いいえ
// without its (F001=1) condition, and the second line.
const char* kFirst =
    "*gra A001 0\n>少女\n　一行目。\n\\\n*select\n{はい\n{いいえ(F001=1)\n}\n　二行目。\n\\\n";

TEST(ToolTl, ExtractAgainKeepsTranslationsFollowsMovedLinesAndMarksChangedOnesFuzzy) {
  TempDir dir;
  compileGame(dir, kFirst);
  ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
  Catalog main = catalogAt(dir.file("tl/en/main.po"));
  ASSERT_EQ(main.entries.size(), 4u);
  EXPECT_EQ(main.entries[2].original, "いいえ") << "a choice without its condition";
  for (CatalogEntry& e : main.entries) e.translation = "EN " + e.original;
  writeCatalogAt(dir.file("tl/en/main.po"), main);

  // A line added before them moves every line; the last one changes.
  compileGame(dir, std::string("; 新しい注釈\n") + kFirst);
  {
    std::string changed = test::readText(dir.file("main.txt"));
    changed.replace(changed.find("二行目"), std::string("二行目").size(), "三行目");
    compileGame(dir, changed);
  }
  ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
  Catalog again = catalogAt(dir.file("tl/en/main.po"));
  ASSERT_EQ(again.entries.size(), 4u);
  // The three unchanged entries keep their translation, stay non-fuzzy and carry a new context.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(again.entries[i].translation, "EN " + again.entries[i].original);
    EXPECT_FALSE(again.entries[i].fuzzy);
    EXPECT_NE(again.entries[i].context, main.entries[i].context) << "the line moved";
  }
  EXPECT_EQ(again.entries[3].original, "　三行目。");
  // The changed line keeps the old translation but is marked fuzzy, so a translator can find it.
  EXPECT_EQ(again.entries[3].translation, "EN 　二行目。");
  EXPECT_TRUE(again.entries[3].fuzzy);
  const Catalog system = catalogAt(dir.file("tl/en/system.po"));
  // Names come first in system.po, ahead of the player's own texts.
  EXPECT_EQ(system.entries.at(0).original, "少女");
  // After the names, every text of the player's own, once.
  for (std::string_view text : systemTexts())
    EXPECT_EQ(std::count_if(system.entries.begin(), system.entries.end(),
                            [&](const CatalogEntry& e) { return e.original == text; }),
              1)
        << text;

  ProgramRun stats = tool(dir, "stats tl/en");
  ASSERT_EQ(stats.status, 0);
  // All four entries have a translation, yet only 3 count as translated: the fuzzy one is counted
  // under fuzzy instead.
  EXPECT_NE(stats.out.find("main.po                         4          3      1"),
            std::string::npos)
      << stats.out;
}

TEST(ToolTl, ExtractTakesBothKindsOfChapterTitle) {
  TempDir dir;
  // *subtitle holds the card's two lines joined by a comma, while *title holds one string.
  // Together with the text line that makes three entries.
  compileGame(dir, "*subtitle 第一章,坂道\n*title 第一章　坂道\n　一行目。\n\\\n");
  ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
  const Catalog main = catalogAt(dir.file("tl/en/main.po"));
  ASSERT_EQ(main.entries.size(), 3u);
  EXPECT_EQ(main.entries[0].original, "第一章,坂道") << "the card's two lines";
  EXPECT_EQ(main.entries[0].comment, "title");
  EXPECT_EQ(main.entries[1].original, "第一章　坂道");
}

TEST(ToolTl, LintReportsEachFaultAndSaysSoInItsExitStatus) {
  struct Case {
    const char* what;
    std::string translation;  // of the first text line
    const char* reported;     // "" for a clean pack
  };
  // 40 copies of a 26-character phrase make 1040 characters, far too long for one page.
  const std::string longPage = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "many words that never end ";
    return s;
  }();
  // [col n] and [wait n] are known tags, and 港 is drawn by the message face. [bold] is unknown, ꀀ
  // has no glyph, and the long page overflows.
  const Case cases[] = {
      {"clean", "The [col 2]first[col 0] line,[wait 20] in English.", ""},
      {"unknown tag", "The [bold]first[/bold] line.", "unknown tag [bold]"},
      {"kanji the message face draws", "The first line, 港.", ""},
      {"missing glyph", "The first line ꀀ.", "no glyph for ꀀ"},
      {"overflow", longPage, "overflows"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    compileGame(dir, kFirst);
    ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
    Catalog main = catalogAt(dir.file("tl/en/main.po"));
    // Every other entry gets a plain "Fine.", so only entry 0 can produce a finding.
    for (CatalogEntry& e : main.entries) e.translation = "Fine.";
    main.entries[0].translation = c.translation;
    writeCatalogAt(dir.file("tl/en/main.po"), main);
    ProgramRun lint = tool(dir, "lint . tl/en");
    // An empty reported string marks a case where the lint must stay silent and exit with 0.
    if (*c.reported == 0) {
      EXPECT_EQ(lint.status, 0) << c.what << ": " << lint.out << lint.err;
      EXPECT_EQ(lint.out, "") << c.what;
    } else {
      EXPECT_EQ(lint.status, 1) << c.what;
      EXPECT_NE(lint.out.find(c.reported), std::string::npos) << c.what << ": " << lint.out;
      // Each finding must name the context of the entry it concerns.
      EXPECT_NE(lint.out.find(main.entries[0].context), std::string::npos) << c.what;
    }
  }

  // A text of the player's own neither face can draw.
  {
    TempDir dir;
    compileGame(dir, kFirst);
    ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
    Catalog system = catalogAt(dir.file("tl/en/system.po"));
    for (CatalogEntry& e : system.entries)
      if (e.original == "はい") e.translation = "Yes ꀀ";
    writeCatalogAt(dir.file("tl/en/system.po"), system);
    ProgramRun lint = tool(dir, "lint . tl/en");
    EXPECT_EQ(lint.status, 1);
    EXPECT_NE(lint.out.find("system 'はい': the font has no glyph for ꀀ"), std::string::npos)
        << lint.out;
  }

  // The game changes under the pack: a stale entry and another archive hash.
  TempDir dir;
  compileGame(dir, kFirst);
  ASSERT_EQ(tool(dir, "extract . tl/en").status, 0);
  std::string changed = kFirst;
  // The pack was extracted before this change, so its entry for 一行目 no longer matches the script,
  // and the rebuilt archive differs from the one the pack recorded.
  changed.replace(changed.find("一行目"), std::string("一行目").size(), "別の行");
  compileGame(dir, changed);
  ProgramRun lint = tool(dir, "lint . tl/en");
  EXPECT_EQ(lint.status, 1);
  EXPECT_NE(lint.out.find("stale"), std::string::npos) << lint.out;
  EXPECT_NE(lint.out.find("another version of qz_data.tvn"), std::string::npos) << lint.out;
}

}  // namespace
}  // namespace torvan
