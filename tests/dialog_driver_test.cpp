// The modal-dialog machinery on a small dialog of its own: every "dialog" line of the
// events file, the list's sorting and selection, keys, the state dump's "dialog", the
// end of the events with a dialog open, and the lines that are errors of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"
#include "headless_support.h"
#include "json_support.h"

namespace torvan {
namespace {

using test::Game;

// Two pages: a sortable list of saves with a delete button (disabled until a row is
// chosen) on the first; a check box, radio group, slider, spin box, drop-down and edit
// box on the second; "閉じる" under both.
struct Sample {
  Dialog d{"sample", "サンプル"};
  std::vector<int> opened;  // ids of the rows opened, in order
  std::vector<std::string> changes;

  Sample() {
    d.addPage("一覧");
    d.addPage("設定");
    const int listBox = d.addBox(0, 0, 0);
    const int settingsBox = d.addBox(1, 0, 0, "詳細");
    const int buttons = d.addBox(-1, 0, 0);

    Control list;
    list.kind = ControlKind::List;
    list.name = "セーブ一覧";
    list.items = {"番号", "日付", "コメント"};
    list.rows = {
        {"3", "2024/01/02", "港"}, {"1", "2023/12/31", "坂道"}, {"10", "2024/05/01", "夜"}};
    list.rowIds = {3, 1, 10};
    list.value = -1;
    list.box = listBox;
    list.onChange = [](Dialog& dlg, Control&) { dlg.setEnabled(dlg.at("削除"), true); };
    list.onPress = [this](Dialog&, Control& c) { opened.push_back(c.selectedId()); };
    d.add(std::move(list));
    Control remove;
    remove.kind = ControlKind::Button;
    remove.caption = "削除";
    remove.enabled = false;
    remove.box = listBox;
    remove.row = 1;
    remove.onPress = [this](Dialog& dlg, Control&) {
      changes.push_back("deleted " + std::to_string(dlg.at("セーブ一覧").selectedId()));
    };
    d.add(std::move(remove));

    auto add = [&](ControlKind kind, std::string caption, int row) -> Control& {
      Control c;
      c.kind = kind;
      c.caption = std::move(caption);
      c.box = settingsBox;
      c.row = row;
      c.onChange = [this](Dialog&, Control& ch) {
        changes.push_back(ch.name + "=" +
                          (ch.kind == ControlKind::Edit ? ch.text : std::to_string(ch.value)));
      };
      return d.add(std::move(c));
    };
    add(ControlKind::Check, "有効", 0);
    add(ControlKind::Radio, "色 の 組", 1).items = {"赤", "青 緑"};
    Control& volume = add(ControlKind::Slider, "音量", 2);
    volume.minimum = 0;
    volume.maximum = 10;
    Control& size = add(ControlKind::Spin, "大きさ", 3);
    size.minimum = 16;
    size.maximum = 24;
    size.value = 20;
    add(ControlKind::Combo, "書体", 4).items = {"明朝", "ゴシック"};
    add(ControlKind::Edit, "名前", 5);
    Control close;
    close.kind = ControlKind::Button;
    close.caption = "閉じる";
    close.box = buttons;
    close.onPress = [](Dialog& dlg, Control&) { dlg.close(); };
    d.add(std::move(close));
    d.finish();
  }
};

struct Outcome {
  int exitCode = -1;
  std::string stderrText;
  Json state = Json::object();  // the last "state" line's dump
};

// Runs a game whose story waits on its first page, shows the dialog at once and plays
// the events on it; "state" lines write to one file in the test's folder.
Outcome drive(Dialog& d, const std::string& events) {
  Game g;
  g.addScripts({{"main", "\\\n"}});
  const std::string stateFile = g.dir.file("state.json");
  std::string text;
  for (std::size_t p = 0; p < events.size();) {
    std::size_t end = events.find('\n', p);
    std::string line = events.substr(p, end - p);
    text += (line == "state" ? "state " + stateFile : line) + "\n";
    p = end == std::string::npos ? events.size() : end + 1;
  }
  auto parsed = parseEventScript(text, "events");
  EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.error().text());
  HeadlessOptions options;
  if (parsed) options.events = *parsed;
  HeadlessHost host(options);
  Engine engine(host, g.options());
  testing::internal::CaptureStderr();
  host.start(engine);
  runDialog(engine, d);
  Outcome o;
  o.exitCode = host.finish();
  o.stderrText = testing::internal::GetCapturedStderr();
  o.state = test::parseJson(test::readText(stateFile));
  return o;
}

Json control(const Outcome& o, const char* name) {
  return o.state["dialog"]["controls"][name];
}

std::vector<std::string> firstColumn(const Json& list) {
  std::vector<std::string> out;
  for (const auto& row : list["rows"]) out.push_back(row[0].get<std::string>());
  return out;
}

TEST(DialogDriver, ListRowsSortSelectAndOpen) {
  Sample s;
  Outcome o = drive(s.d,
                    "dialog row 0\n"          // 港 (id 3)
                    "dialog sort 番号\n"      // 1, 3, 10: numbers sort as numbers
                    "dialog key down\n"       // onto 10
                    "dialog open-row 0\n"     // id 1
                    "dialog sort 番号\n"      // again: the other way round
                    "dialog key enter\n"      // opens the selected row (id 1, now last)
                    "dialog sort コメント\n"  // 坂道 夜 港, by their bytes
                    "dialog press 削除\n"
                    "state\n"
                    "dialog press 閉じる\n");
  EXPECT_EQ(o.exitCode, 0) << o.stderrText;
  EXPECT_EQ(s.opened, (std::vector<int>{1, 1}));
  EXPECT_EQ(s.changes, std::vector<std::string>{"deleted 1"});
  const Json list = control(o, "セーブ一覧");
  EXPECT_EQ(list["columns"].size(), 3u);
  EXPECT_EQ(list["sortColumn"].get<int>(), 2);
  EXPECT_TRUE(list["sortAscending"].get<bool>());
  const std::vector<std::string> order = firstColumn(list);
  ASSERT_EQ(order.size(), 3u);
  // The selection stayed with its row through every sort.
  EXPECT_EQ(order[list["value"].get<int>()], "1");
  EXPECT_TRUE(control(o, "削除")["enabled"].get<bool>());
  EXPECT_FALSE(s.d.isOpen());
}

TEST(DialogDriver, SortingTwiceReversesAndUnsortedKeepsTheGivenOrder) {
  Sample s;
  Outcome o = drive(s.d, "state\n");
  EXPECT_EQ(firstColumn(control(o, "セーブ一覧")), std::vector<std::string>({"3", "1", "10"}));
  Sample t;
  o = drive(t.d, "dialog sort 番号\ndialog sort 番号\nstate\n");
  EXPECT_EQ(firstColumn(control(o, "セーブ一覧")), std::vector<std::string>({"10", "3", "1"}));
  EXPECT_FALSE(control(o, "セーブ一覧")["sortAscending"].get<bool>());
}

TEST(DialogDriver, EveryKindOfControlTakesItsLine) {
  Sample s;
  Outcome o = drive(s.d,
                    "dialog page 設定\n"
                    "dialog check 有効 on\n"
                    "dialog choose 色 の 組 青 緑\n"  // blanks in both, found by trying splits
                    "dialog choose \"色 の 組\" 赤\n"
                    "dialog set 音量 7\n"
                    "dialog set 大きさ 99\n"  // a spin box keeps to its range
                    "dialog set 書体 ゴシック\n"
                    "dialog set 名前 蒼 真\n"
                    "dialog set 詳細/名前 \"\"\n"  // BOX/CAPTION names it too
                    "state\n");
  EXPECT_EQ(o.exitCode, 0) << o.stderrText;
  EXPECT_EQ(s.changes, (std::vector<std::string>{"有効=1", "色 の 組=1", "色 の 組=0", "音量=7",
                                                 "大きさ=24", "書体=1", "名前=蒼 真", "名前="}));
  const Json dialog = o.state["dialog"];
  EXPECT_EQ(dialog["kind"].get<std::string>(), "sample");
  EXPECT_EQ(dialog["caption"].get<std::string>(), "サンプル");
  EXPECT_EQ(dialog["page"].get<std::string>(), "設定");
  EXPECT_EQ(control(o, "有効")["value"].get<bool>(), true);
  EXPECT_EQ(control(o, "色 の 組")["value"].get<std::string>(), "赤");
  EXPECT_EQ(control(o, "大きさ")["value"].get<int>(), 24);
  EXPECT_EQ(control(o, "書体")["value"].get<std::string>(), "ゴシック");
  EXPECT_TRUE(control(o, "閉じる")["visible"].get<bool>());
  // The events ended with the dialog open: it closed as with Esc.
  EXPECT_FALSE(s.d.isOpen());
}

TEST(DialogDriver, ControlsThePlayerCannotReachAreRefusedWithAWarning) {
  Sample s;
  Outcome o = drive(s.d,
                    "dialog press 削除\n"     // disabled until a row is chosen
                    "dialog check 有効 on\n"  // on the page not shown
                    "state\n");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.stderrText.find("events line 1: '削除' is disabled"), std::string::npos);
  EXPECT_NE(o.stderrText.find("events line 2: '有効' is on the page '設定'"), std::string::npos);
  EXPECT_TRUE(s.changes.empty());
  EXPECT_EQ(control(o, "有効")["value"].get<bool>(), false);
}

TEST(DialogDriver, LinesNamingNothingOfTheDialogEndTheRunWithCode2) {
  // Each second line is the bad one.
  const char* bad[] = {
      "dialog page 一覧\ndialog press 保存\n",
      "dialog page 設定\ndialog check 閉じる on\n",
      "dialog page 設定\ndialog choose 色 の 組 黄\n",
      "dialog page 設定\ndialog set 音量 大きい\n",
      "dialog page 設定\ndialog set 書体 楷書\n",
      "dialog page 設定\ndialog page 音\n",
      "dialog page 一覧\ndialog sort 場所\n",
      "dialog page 一覧\ndialog row 3\n",
      "dialog page 設定\ndialog row 0\n",
      "dialog page 設定\ndialog set 無い 1\n",
  };
  for (const char* lines : bad) {
    SCOPED_TRACE(lines);
    Sample s;
    Outcome o = drive(s.d, std::string(lines) + "dialog press 閉じる\n");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.stderrText.find("torvan: events line 2: "), std::string::npos) << o.stderrText;
    EXPECT_TRUE(s.changes.empty());
  }
}

TEST(DialogDriver, DialogLineWithNoDialogOpenIsAnError) {
  Game g;
  g.addScripts({{"main", "\\\n"}});
  test::Run r = test::runGame(g, "wait 100\ndialog press ＯＫ\nwait 100\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.stderrText.find("events line 2: no dialog is open"), std::string::npos);
}

TEST(DialogDriver, EventsEndingOnADialogThatEscCannotCloseLeaveItOpen) {
  Sample s;
  s.d.escapeCloses = false;
  Outcome o = drive(s.d, "dialog key esc\nstate\n");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_TRUE(s.d.isOpen());
  EXPECT_EQ(o.state["busy"].get<int>(), 1);
}

TEST(DialogDriver, TimeRunsWhileADialogIsOpenButTheStoryWaits) {
  Sample s;
  Outcome o = drive(s.d, "wait 1100\nuntil-idle\nstate\nclick 10 10\n");
  EXPECT_EQ(o.state["clockMs"].get<int>(), 1100);
  EXPECT_EQ(o.state["tick"].get<int>(), 20);
  // Input for the game window does not reach the engine behind a modal dialog.
  EXPECT_NE(o.stderrText.find("events line 4: the dialog 'サンプル' is open"), std::string::npos);
}

TEST(EventScript, DialogLines) {
  auto r = parseEventScript(
      "dialog press Default\n"
      "dialog check 音声出力/BGM off\n"
      "dialog choose \"Ctrl Shift\" \"Ctrl-オート Shift-スキップ\"\n"
      "dialog set フォントサイズ 20\n"
      "dialog page 音設定\n"
      "dialog row 3\n"
      "dialog open-row 0\n"
      "dialog sort 日付\n"
      "dialog key esc\n",
      "f");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const auto& c = *r;
  ASSERT_EQ(c.size(), 9u);
  using V = EventCommand::DialogVerb;
  EXPECT_EQ(c[0].kind, EventCommand::Kind::Dialog);
  EXPECT_EQ(c[1].dialogVerb, V::Check);
  EXPECT_EQ(c[1].dialogArgs, (std::vector<std::string>{"音声出力/BGM", "off"}));
  EXPECT_EQ(c[2].dialogArgs,
            (std::vector<std::string>{"Ctrl Shift", "Ctrl-オート Shift-スキップ"}));
  EXPECT_EQ(c[3].dialogArgs, (std::vector<std::string>{"フォントサイズ", "20"}));
  EXPECT_EQ(c[5].dialogVerb, V::Row);
  EXPECT_EQ(c[6].dialogVerb, V::OpenRow);
  EXPECT_EQ(c[8].dialogVerb, V::Key);

  const char* bad[] = {
      "dialog\n",           "dialog wave\n",          "dialog press\n",  "dialog check BGM\n",
      "dialog choose 色\n", "dialog set 音量\n",      "dialog row -1\n", "dialog row x\n",
      "dialog key space\n", "dialog press \"閉じる\n"};
  for (const char* line : bad) {
    auto e = parseEventScript(line, "f");
    EXPECT_FALSE(e.ok()) << line;
    if (!e.ok()) {
      EXPECT_EQ(e.error().entry, "line 1");
    }
  }
}

}  // namespace
}  // namespace torvan
