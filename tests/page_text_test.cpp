#include "text/page_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/sjis.h"
#include "core/engine.h"
#include "core/state_dump.h"
#include "json_support.h"
#include "platform/headless/headless_host.h"
#include "script/story_text.h"
#include "test_support.h"
#include "text_state.h"

namespace torvan {
namespace {

using test::sjis;

// Puts and logs every character of a UTF-8 text, as the text-output loop does.
void putText(const TextRoom& room, TextLog& log, const std::string& utf8) {
  const std::string s = sjis(utf8);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = isSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
    const std::string_view ch(s.data() + i, len);
    PutChar(room, ch);
    LogChar(log, ch);
    i += len;
  }
}

std::string rowText(const TextPage& page, int row) {
  std::string out;
  for (std::uint8_t c : page.grid[std::size_t(row)])
    if (c) out += char(c);
  return sjisToUtf8(out);
}

// The page, its log and its history on their own.
class PageTextTest : public ::testing::Test {
 protected:
  void put(const std::string& utf8) { putText(t.room(), t.log, utf8); }
  void fullScreen(bool on) { t.style.fullScreen = on; }

  // The UTF-8 text recorded at (row, column) for a character of the given width.
  std::string at(int row, int column, int width = 2) const {
    const auto& r = t.page.grid[std::size_t(row)];
    return sjisToUtf8(
        std::string(reinterpret_cast<const char*>(&r[std::size_t(column)]), std::size_t(width)));
  }
  std::string rowText(int row) const { return torvan::rowText(t.page, row); }

  test::TextState t;
  PageHistory history;
};

// The page as the story drives it: the state dump and the page history's commit, which
// takes the scene and the text style from the script.
class StoryPageTest : public ::testing::Test {
 protected:
  StoryPageTest()
      : host(HeadlessOptions{}), engine(std::make_unique<Engine>(host, EngineOptions{})) {}

  void put(const std::string& utf8) { putText(engine->text(), engine->log, utf8); }
  std::string rowText(int row) const { return torvan::rowText(engine->page, row); }

  HeadlessHost host;
  std::unique_ptr<Engine> engine;
};

TEST_F(PageTextTest, WindowStyleStartsOnRowOneIndentedUnlessOpenedByABracket) {
  struct Case {
    std::string first;
    int column;
  };
  const Case cases[] = {{"あ", 2}, {"A", 2}, {"」", 2}, {"「", 0}, {"（", 0}};
  for (const Case& c : cases) {
    NewPage(t.room());
    put(c.first);
    EXPECT_EQ(t.page.row, 1) << c.first;
    EXPECT_EQ(at(1, c.column, int(sjis(c.first).size())), c.first) << c.first;
    EXPECT_EQ(t.page.cellX, 48 + 16 * c.column) << c.first;
    EXPECT_EQ(t.page.cellY, 432 + 41) << c.first;
  }
}

TEST_F(PageTextTest, WindowStyleWrapsPastColumn41WithLineStartExceptions) {
  // Twenty full-width characters fill columns 2..41; the cursor then stands at 42.
  const std::string row20 = "ああああああああああああああああああああ";
  struct Case {
    std::string prefix;  // leaves the cursor at the column named
    int column;
    std::string next;
    bool staysOnRow;
  };
  const Case cases[] = {
      {row20, 42, "」", true},
      {row20, 42, "。", true},
      {row20, 42, "】", true},
      {row20, 42, "い", false},
      {row20, 42, "a", false},
      {row20, 42, "「", false},
      {std::string(39, 'a') + "あ", 43, "」", true},
      {std::string(39, 'a') + "あ", 43, "い", false},
      {row20 + "」", 44, "」", false},
      {row20 + "、", 44, "！", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next + " at column " + std::to_string(c.column));
    NewPage(t.room());
    t.log.clear();
    put(c.prefix);
    ASSERT_EQ(t.page.column, c.column);
    ASSERT_EQ(t.page.row, 1);
    put(c.next);
    if (c.staysOnRow) {
      EXPECT_EQ(t.page.row, 1);
      EXPECT_EQ(at(1, c.column), c.next);
      EXPECT_EQ(t.log.count, 0);
    } else {
      EXPECT_EQ(t.page.row, 2);
      // The new row is indented unless the character opens a quotation.
      int column = c.next == "「" ? 0 : 2;
      EXPECT_EQ(at(2, column, int(sjis(c.next).size())), c.next);
      // The wrap ended the log line: the log holds the rows as they stand on the page.
      ASSERT_EQ(t.log.count, 1);
      EXPECT_EQ(sjisToUtf8(t.log.line(0)), rowText(1));
      EXPECT_EQ(sjisToUtf8(t.log.pendingText()), c.next);
    }
  }
}

TEST_F(PageTextTest, WideSpacingPutsCharactersThreeColumnsApart) {
  NewPage(t.room());
  t.page.wideSpacing = true;
  put("あ");
  const int x1 = t.page.cellX;
  put("い");
  EXPECT_EQ(t.page.cellX - x1, 48);
  put("a");
  EXPECT_EQ(t.page.column, 11);
  EXPECT_EQ(at(1, 5), "い");

  // Full-screen text ignores wide spacing.
  NewPage(t.room());
  fullScreen(true);
  t.page.wideSpacing = true;
  put("あい");
  EXPECT_EQ(t.page.column, 4);
}

TEST_F(PageTextTest, FullScreenStyleUsesRowZeroNoIndentAndWrapsPast37) {
  fullScreen(true);
  NewPage(t.room());
  put("あ");
  EXPECT_EQ(t.page.row, 0);
  EXPECT_EQ(at(0, 0), "あ");
  EXPECT_EQ(t.page.cellX, 32);
  EXPECT_EQ(t.page.cellY, 32);
  put("いいいいいいいいいいいいいいいいいい");  // 19 characters in all: cursor at 38
  ASSERT_EQ(t.page.column, 38);
  put("」");  // an exception up to column 39
  EXPECT_EQ(t.page.row, 0);
  put("う");
  EXPECT_EQ(t.page.row, 1);
  EXPECT_EQ(at(1, 0), "う");
  EXPECT_EQ(t.page.cellX, 32);
  EXPECT_EQ(t.page.cellY, 32 + 36);
}

TEST_F(PageTextTest, ColoursCountsAndNewPage) {
  NewPage(t.room());
  EXPECT_TRUE(t.page.windowShown);
  EXPECT_EQ(t.page.windowState, 1);
  t.page.colour = 9;  // only the low three bits select a colour
  put("あb");
  EXPECT_EQ(t.page.colours[1][2], 1);
  EXPECT_EQ(t.page.colours[1][3], 0);  // the second byte carries no colour
  EXPECT_EQ(t.page.colours[1][4], 1);
  EXPECT_EQ(t.page.charsOnPage, 2);
  EXPECT_FALSE(t.page.empty);

  t.page.wideSpacing = true;
  t.page.speaker[0] = 'X';
  NewPage(t.room());
  EXPECT_EQ(rowText(1), "");
  EXPECT_EQ(t.page.colours[1][2], 0);
  EXPECT_EQ(t.page.column, 0);
  EXPECT_EQ(t.page.row, 0);
  EXPECT_EQ(t.page.colour, 0);
  EXPECT_FALSE(t.page.wideSpacing);
  EXPECT_EQ(t.page.charsOnPage, 0);
  EXPECT_TRUE(t.page.empty);
  EXPECT_EQ(t.page.speaker[0], 0);

  // In full-screen text the page is cleared without opening the window.
  t.page.windowShown = false;
  fullScreen(true);
  put("あ");
  NewPage(t.room());
  EXPECT_FALSE(t.page.windowShown);
  EXPECT_EQ(t.page.windowState, 2);
  EXPECT_EQ(rowText(0), "");
}

TEST_F(PageTextTest, AnOverfilledPageStaysInsideTheGrid) {
  NewPage(t.room());
  for (int i = 0; i < 2000; ++i) put("あ");
  EXPECT_EQ(t.page.row, TextPage::kRows);
  EXPECT_EQ(t.page.charsOnPage, 2000);
  EXPECT_EQ(at(19, 2), "あ");
  // A cursor put out of range (a damaged save) records nothing.
  t.page.row = 5;
  t.page.column = -7;
  put("い");
  t.page.row = -1;
  t.page.column = 3;
  put("う");
  EXPECT_EQ(rowText(5).find("い"), std::string::npos);
}

TEST_F(PageTextTest, TextLogKeepsTheNewest200LinesOf69Bytes) {
  TextLog& log = t.log;
  for (int i = 0; i < 230; ++i) {
    LogChar(t.log, "line " + std::to_string(i));
    t.log.endLine();
  }
  EXPECT_EQ(log.count, 200);
  EXPECT_EQ(log.line(0), "line 30");
  EXPECT_EQ(log.line(199), "line 229");
  // Line i stands at byte 70 i, as saves keep it; line 200 is the empty one being written.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&log.buffer[70 * 199])), "line 229");
  EXPECT_EQ(log.writePos, 200 * 70);
  EXPECT_EQ(log.pendingText(), "");

  // A line is cut at 69 bytes and never ends in half a character.
  struct Case {
    std::string text;
    std::size_t kept;
  };
  std::string wide;
  for (int i = 0; i < 35; ++i) wide += "あ";
  const Case cases[] = {{sjis(wide) + "z", 68}, {std::string(75, 'x'), 69}, {"a" + sjis(wide), 69}};
  for (const Case& c : cases) {
    log.clear();
    for (std::size_t i = 0; i < c.text.size();) {
      const std::size_t len = isSjisLead(static_cast<unsigned char>(c.text[i])) ? 2 : 1;
      LogChar(t.log, c.text.substr(i, len));
      i += len;
    }
    EXPECT_EQ(log.writePos, 69);  // full: nothing more joins the line
    t.log.endLine();
    EXPECT_EQ(log.line(0), c.text.substr(0, c.kept));
    EXPECT_EQ(log.line(1), "");
    EXPECT_EQ(log.writePos, 70);
  }
}

TEST_F(PageTextTest, TextLogRoundTripsThroughItsSavedBlocks) {
  TextLog& log = t.log;
  for (int i = 0; i < 7; ++i) {
    LogChar(t.log, "row " + std::to_string(i));
    t.log.endLine();
  }
  LogChar(t.log, "half");
  TextLog back;
  EXPECT_TRUE(back.restore(log.savedLines(), log.count, log.writePos));
  EXPECT_EQ(back.buffer, log.buffer);
  EXPECT_EQ(back.count, 7);
  EXPECT_EQ(back.writePos, 7 * 70 + 4);
  back.append("!");
  back.endLine();
  EXPECT_EQ(back.line(7), "half!");

  // Values no log can have are put right instead of writing out of place.
  struct Case {
    std::int32_t count, writePos;
    std::int32_t keptCount, keptWritePos;
    bool sound;
  };
  const Case cases[] = {
      {500, 3, 200, 200 * 70, false},            // count beyond the lines
      {-4, 0, 0, 0, false},                      // negative count
      {7, 7 * 70 + 69, 7, 7 * 70 + 69, true},    // a full line is still a line
      {7, 7 * 70 + 70, 7, 7 * 70, false},        // into the next line
      {7, 3 * 70, 7, 7 * 70, false},             // inside a complete line
      {200, 200 * 70 + 5, 200, 200 * 70, true},  // line 200 is never saved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    SCOPED_TRACE(c.writePos);
    EXPECT_EQ(back.restore(log.savedLines(), c.count, c.writePos), c.sound);
    EXPECT_EQ(back.count, c.keptCount);
    EXPECT_EQ(back.writePos, c.keptWritePos);
    back.append("x");
    back.endLine();  // and it goes on logging
  }
}

TEST_F(StoryPageTest, LogDropsThreeMarksAndWritesVoiceLines) {
  put("あ◆い§う√え");
  EXPECT_EQ(rowText(1), "あ◆い§う√え");  // drawn on the page
  engine->log.endLine();
  LogChar(engine->log, sjis("◆名前§"));  // a speaker's name
  engine->log.endLine();
  LogVoice(engine->log, "V0012");
  ASSERT_EQ(engine->log.count, 3);
  EXPECT_EQ(sjisToUtf8(engine->log.line(0)), "あいうえ");
  EXPECT_EQ(sjisToUtf8(engine->log.line(1)), "名前");
  EXPECT_EQ(engine->log.line(2), "@V0012");
  EXPECT_EQ(engine->log.pendingText(), "");

  // The state dump shows the log as the player reads it.
  Json dump = test::parseJson(takeStateDump(*engine));
  Json log = dump["log"];
  Json lines = log["lines"];
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].get<std::string>(), "あいうえ");
  EXPECT_EQ(lines[2].get<std::string>(), "@V0012");
  EXPECT_EQ(log["count"].get<int>(), 3);
  EXPECT_EQ(log["writePos"].get<int>(), 210);
}

TEST_F(StoryPageTest, CommitPageFillsTheTwentySlotRing) {
  auto& h = engine->history;
  engine->surfaces.layers.backgroundName = "AB01";
  setField(engine->script.sprites, "BX01,BY02");
  for (int i = 0; i < 25; ++i) {
    NewPage(engine->text());
    engine->vars.sys[23] = 100 + i;
    put(std::string(1, char('A' + i)));
    if (i == 24) {
      notePageVoice(engine->history, "V01");
      notePageVoice(engine->history, "V02");
      engine->vars.sys[150] = 1;
    }
    CommitPage(*engine);
  }
  EXPECT_EQ(h.counter, 25);
  const int newest = h.slotBack(1);
  ASSERT_EQ(newest, 4);
  EXPECT_EQ(h.pages[4][1][2], 'Y');
  EXPECT_EQ(h.sys23[4], 124);
  EXPECT_EQ(h.textModes[4], 1);
  EXPECT_STREQ(h.voiceLists[4].data(), "V01 V02 ");
  EXPECT_STREQ(h.pictures[4].data(), "AB01,BX01,BY02");
  EXPECT_EQ(h.voices[0], 0);  // emptied by the commit
  const int oldest = h.slotBack(20);
  ASSERT_EQ(oldest, 5);
  EXPECT_EQ(h.pages[5][1][2], 'F');
  EXPECT_EQ(h.voiceLists[5][0], 0);
  EXPECT_EQ(h.slotBack(21), -1);
  EXPECT_EQ(h.slotBack(0), -1);
}

TEST_F(StoryPageTest, PageHistoryFieldsAreCutToTheirSize) {
  // 100 names of 5 bytes with their blanks overrun 256 bytes; whole names are left out.
  for (int i = 0; i < 100; ++i) notePageVoice(engine->history, "V" + std::to_string(1000 + i));
  const std::string voices = engine->history.voices.data();
  EXPECT_EQ(voices.size(), 42u * 6);
  EXPECT_EQ(voices.substr(voices.size() - 6), "V1041 ");

  // 128 bytes with a two-byte character across the last kept byte.
  engine->surfaces.layers.backgroundName = "AB01";
  setField(engine->script.sprites, std::string(50, 'x'));
  const std::string picture = "AB01," + std::string(50, 'x');
  CommitPage(*engine);
  EXPECT_EQ(std::string(engine->history.pictures[0].data()), picture);
  engine->surfaces.layers.backgroundName = std::string(76, 'A');
  setField(engine->script.sprites, std::string(49, 'x') + sjis("あ"));
  CommitPage(*engine);
  EXPECT_EQ(std::string(engine->history.pictures[1].data()),
            std::string(76, 'A') + "," + std::string(49, 'x'));
}

}  // namespace
}  // namespace torvan
