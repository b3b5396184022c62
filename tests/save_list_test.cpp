// The save/load list driven headless: saving into an empty slot with a comment, the
// comment cut at a character boundary, loading an empty slot doing nothing, deleting
// after the question, sorting by date, the remembered row and damaged slot files.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "base/sjis.h"
#include "dialog_support.h"
#include "interpreter_support.h"
#include "modes/prompt.h"
#include "save/save_list.h"
#include "save/slots.h"

namespace torvan {
namespace {

using test::controlOf;
using test::dialogOf;
using test::Game;
using test::playDialogs;
using test::writeText;

constexpr const char* kPages = "!S000=0\n!S028=1\n>A\none\n\\\n!V001=1\ntwo\n\\\n=\n";

// A slot file of the right size whose header holds a date and a comment.
void writeSlot(const Game& g, int slot, const std::string& date, const std::string& comment) {
  std::string bytes(kSlotFileBytes, '\0');
  bytes.replace(0, date.size(), date);
  bytes.replace(96, comment.size(), comment);
  writeText(g.saveDir() + "/save/save" + (slot < 10 ? "0" : "") + std::to_string(slot) + ".dat",
            bytes);
}

const Json rowOf(const Json& state, int row) {
  return controlOf(state, "スロット一覧")["rows"].at(row);
}

TEST(SaveList, OpensFromTheToolStripTheMenuAndTheKeysAfterItsCue) {
  const struct {
    const char* events;
    const char* caption;
    const char* cue;
  } cases[] = {
      {"menu セーブ\n", "セーブ", "SSE05"},
      {"menu ロード\n", "ロード", "SSE06"},
      {"click 400 300 right\nmenu セーブ\n", "セーブ", "SSE05"},
      {"click 400 300 right\nmenu ロード\n", "ロード", "SSE06"},
      {"key s\n", "セーブ", "SSE05"},
      {"key l\n", "ロード", "SSE06"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    Game g;
    g.addScripts({{"main", kPages}});
    std::vector<ArchiveSource> cues;
    for (const char* name : {"SSE05", "SSE06"}) cues.push_back({name, Bytes{'x'}});
    ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_se0.tvn", cues, ArchiveLayout::General));
    auto r = playDialogs(g, std::string("until-idle\n") + c.events + "state open\n");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
    EXPECT_EQ(dialogOf(r["open"])["caption"].get<std::string>(), std::string(c.caption));
    std::vector<std::string> started;
    for (const Json& s : r["open"]["sounds"]) started.push_back(s["name"].get<std::string>());
    EXPECT_EQ(started, std::vector<std::string>{c.cue});
  }
}

TEST(SaveList, TheToolStripOffersItButNotWhileAQuestionIsAcrossTheScene) {
  Game g;
  auto r = test::play(g, {{"main", kPages}},
                      "until-idle\nkey q\nwait 2000\nclick 400 300 right\nmenu クイックロード\n");
  ASSERT_EQ(r.engine->run.promptCode, kPromptQuickLoad);
  EXPECT_FALSE(r.host->toolStrip().load);
  EXPECT_FALSE(r.host->toolStrip().save);
  r.engine->run.barLock = false;
  r.engine->applyToolStrip();
  EXPECT_TRUE(r.host->toolStrip().load);
  EXPECT_TRUE(r.host->toolStrip().save);
}

TEST(SaveList, SavesIntoAnEmptySlotWithItsCommentCutAtFifteenCharacters) {
  Game g;
  g.addScripts({{"main", kPages}});
  auto r = playDialogs(g,
                       "until-idle\nkey s\ndialog row 2\nstate empty\n"
                       "dialog set コメント ０１２３４５６７８９０１２３４５\n"
                       "dialog press セーブ\nstate closed\nkey l\nstate reopened\n"
                       "dialog set コメント 書き直し\ndialog press コメント登録(最大全角15文字)\n"
                       "state commented\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  // An empty slot has no comment to set yet: the comment goes with the save.
  EXPECT_EQ(dialogOf(r["empty"])["kind"].get<std::string>(), "savelist");
  EXPECT_FALSE(controlOf(r["empty"], "コメント登録(最大全角15文字)")["enabled"].get<bool>());
  EXPECT_EQ(rowOf(r["empty"], 2)[1].get<std::string>(), " 未登録");
  EXPECT_TRUE(r["closed"]["dialog"].is_null());
  // Reopened on the same row: the scene saved there is shown beside the list.
  EXPECT_TRUE(controlOf(r["empty"], "サムネイル")["value"].is_null());
  EXPECT_EQ(controlOf(r["reopened"], "サムネイル")["value"].get<std::string>(), "160x120");
  EXPECT_TRUE(controlOf(r["reopened"], "コメント登録(最大全角15文字)")["enabled"].get<bool>());
  // The comment button rewrites a saved slot's comment, and the row shows it at once.
  EXPECT_EQ(rowOf(r["commented"], 2)[3].get<std::string>(), "書き直し");
  EXPECT_EQ(sjisToUtf8(ReadSlotHeader(*r.run.engine, 3)->comment()), "書き直し");

  Engine& e = *r.run.engine;
  EXPECT_EQ(controlOf(r["reopened"], "コメント")["value"].get<std::string>(),
            "０１２３４５６７８９０１２３４");
  EXPECT_EQ(e.dialogs.saveListRow, 2);
}

TEST(SaveList, LoadingAnEmptyOrDeletedSlotDoesNothingAndStaysOpen) {
  Game g;
  g.addScripts({{"main", kPages}});
  auto r = playDialogs(g,
                       "until-idle\nkey s\ndialog row 0\ndialog press セーブ\n"
                       "key l\ndialog row 1\ndialog press ロード\nstate empty\n"
                       "dialog row 0\ndialog press 削除\nanswer cancel\nstate kept\n"
                       "dialog press 削除\nanswer ok\ndialog press ロード\nstate deleted\n"
                       "dialog key esc\nstate closed\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(dialogOf(r["empty"])["caption"].get<std::string>(), "ロード");
  // Cancel keeps the save; OK deletes it, and the row then has nothing to load.
  EXPECT_EQ(rowOf(r["kept"], 0)[2].get<std::string>().find_first_not_of(' '), std::string::npos);
  EXPECT_NE(rowOf(r["kept"], 0)[1].get<std::string>(), " 未登録");
  EXPECT_EQ(rowOf(r["deleted"], 0)[1].get<std::string>(), " 未登録");
  EXPECT_EQ(dialogOf(r["deleted"])["caption"].get<std::string>(), "ロード");
  EXPECT_TRUE(r["closed"]["dialog"].is_null());
  EXPECT_FALSE(ReadSlotHeader(*r.run.engine, 1).has_value());
}

TEST(SaveList, LoadsTheSelectedSlotAndTheStoryGoesOnFromIt) {
  Game g;
  g.addScripts({{"main", kPages}});
  // Saved on the first page, loaded after the second has set V001.
  auto r =
      playDialogs(g,
                  "until-idle\nkey s\ndialog row 4\ndialog press セーブ\n"
                  "click 10 10\nuntil-idle\nkey l\ndialog open-row 4\nwait 1000\nstate loaded\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_TRUE(r["loaded"]["dialog"].is_null());
  EXPECT_EQ(r.run.engine->vars.val[1], 0);
}

TEST(SaveList, TheScriptsSaveAndLoadGoThroughTheList) {
  Game g;
  g.addScripts({{"main",
                 "!S000=0\n!S028=1\n>A\none\n\\\n*save\n!V001=1\ntwo\n\\\n"
                 "*load\n!V001=2\nthree\n\\\n=\n"}});
  auto r = playDialogs(
      g,
      "until-idle\nclick 10 10\nwait 200\nstate saving\ndialog row 3\ndialog press セーブ\n"
      "until-idle\nclick 10 10\nwait 200\nstate loading\ndialog open-row 3\nwait 1000\n"
      "until-idle\nstate loaded\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(dialogOf(r["saving"])["caption"].get<std::string>(), "セーブ");
  EXPECT_EQ(dialogOf(r["loading"])["caption"].get<std::string>(), "ロード");
  // The story goes on from the line after "save": its second page again.
  EXPECT_TRUE(r["loaded"]["dialog"].is_null());
  const std::string row = test::pageRow(r["loaded"], 1);
  EXPECT_EQ(row.substr(std::min(row.find_first_not_of(' '), row.size())), "two");
  EXPECT_EQ(r.run.engine->vars.val[1], 1);
}

TEST(SaveList, SortAlternatesAndTheRememberedRowIsAPosition) {
  Game g;
  g.addScripts({{"main", kPages}});
  // Slot 3 saved before slot 1: by date, 3 comes first of the two.
  writeSlot(g, 1, "2026/01/02 08:00:00", "b");
  writeSlot(g, 3, "2025/12/31 23:59:59", "a");
  auto r = playDialogs(
      g,
      "until-idle\nkey l\ndialog sort 更新日時\nstate up\ndialog sort 更新日時\nstate down\n"
      "dialog row 5\ndialog key esc\nkey l\nstate again\ndialog key esc\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  // " 未登録" sorts as text: before the digits of a date.
  const Json up = r["up"];
  EXPECT_EQ(rowOf(up, 97)[0].get<std::string>(), "03");
  EXPECT_EQ(rowOf(up, 98)[0].get<std::string>(), "01");
  EXPECT_TRUE(controlOf(up, "スロット一覧")["sortAscending"].get<bool>());
  EXPECT_EQ(rowOf(r["down"], 0)[0].get<std::string>(), "01");
  EXPECT_EQ(rowOf(r["down"], 1)[0].get<std::string>(), "03");
  // Reopened: the rows come in slot order again, the sixth row selected.
  const Json again = r["again"];
  EXPECT_EQ(rowOf(again, 0)[0].get<std::string>(), "01");
  EXPECT_EQ(controlOf(again, "スロット一覧")["value"].get<int>(), 5);
}

TEST(SaveList, ADamagedSlotIsListedAndCannotBeLoaded) {
  Game g;
  g.addScripts({{"main", kPages}});
  writeText(g.saveDir() + "/save/save07.dat", "2026/01/01");
  auto r = playDialogs(g, "until-idle\nkey l\ndialog row 6\ndialog press ロード\nstate tried\n");
  ASSERT_EQ(r.run.exitCode, 0) << r.run.stderrText;
  EXPECT_EQ(rowOf(r["tried"], 6)[1].get<std::string>(), "破損");
  EXPECT_EQ(dialogOf(r["tried"])["kind"].get<std::string>(), "savelist");
  EXPECT_FALSE(controlOf(r["tried"], "コメント登録(最大全角15文字)")["enabled"].get<bool>());
  EXPECT_TRUE(controlOf(r["tried"], "サムネイル")["value"].is_null());
}

TEST(SaveList, RowTextsFromAnyHeaderBytes) {
  std::string bytes(128, '\0');
  bytes.replace(0, 19, "2026/12/13 10:11:12");
  bytes.replace(19, 3, "  x");
  bytes.replace(96, 4, "memo");
  const SlotListRow row = slotListRowFromHeader(
      ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(row.date, "2026/12/13 10:11:12");
  EXPECT_EQ(row.detail, " x");
  EXPECT_EQ(row.comment, "memo");
  // Short input never reads past its end.
  EXPECT_EQ(
      slotListRowFromHeader(ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), 5)).date,
      "2026/");
}

}  // namespace
}  // namespace torvan
