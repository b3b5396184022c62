#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "headless_support.h"
#include "json_support.h"

namespace torvan {
namespace {

using test::Game;
using test::runGame;

TEST(EventScript, ParsesEveryCommand) {
  auto r = parseEventScript(
      "# comment\n"
      "wait 250\n"
      "until-idle\n"
      "until-idle 500  # trailing comment\n"
      "click 10 20\n"
      "press 1 2 right\n"
      "release 3 4 left\n"
      "move 5 6\n"
      "wheel down\n"
      "key ctrl down\n"
      "key Z\n"
      "answer cancel\n"
      "menu ゲーム 終了\n"
      "screenshot a.png\n"
      "state s.json\n"
      "quit\n"
      "choose 3\n",
      "f");
  ASSERT_TRUE(r.ok()) << r.error().text();
  const auto& c = *r;
  ASSERT_EQ(c.size(), 16u);
  using K = EventCommand::Kind;
  EXPECT_EQ(c[0].kind, K::Wait);
  EXPECT_EQ(c[0].ms, 250);
  EXPECT_EQ(c[1].ms, 60000);
  EXPECT_EQ(c[2].ms, 500);
  EXPECT_EQ(c[3].at.x, 10);
  EXPECT_EQ(c[4].button, MouseButton::Right);
  EXPECT_EQ(c[7].wheel, -1);
  EXPECT_EQ(c[8].key.key, Key::Ctrl);
  EXPECT_EQ(c[8].keyAction, EventCommand::KeyAction::Down);
  EXPECT_EQ(c[9].key.letter, 'Z');
  EXPECT_EQ(c[10].answer, MessageAnswer::Cancel);
  EXPECT_EQ(c[11].text, "ゲーム 終了");
  EXPECT_EQ(c[12].text, "a.png");
  EXPECT_EQ(c[14].kind, K::Quit);
  EXPECT_EQ(c[15].kind, K::Choose);
  EXPECT_EQ(c[15].choice, 3);
}

TEST(EventScript, BadLinesNameTheLine) {
  const char* bad[] = {"wait\n",           "wait x\n",    "click 1\n",    "click 1 2 middle\n",
                       "wheel sideways\n", "key hyper\n", "key a left\n", "answer maybe\n",
                       "menu\n",           "state\n",     "jump 3\n",     "choose 0\n",
                       "choose two\n"};
  for (const char* line : bad) {
    auto r = parseEventScript(std::string("wait 1\n") + line, "ev.txt");
    ASSERT_FALSE(r.ok()) << line;
    EXPECT_EQ(r.error().file, "ev.txt");
    EXPECT_EQ(r.error().entry, "line 2") << line;
  }
}

// "choose" lines take the items they name at the choices in turn, with or without
// autoplay; autoplay takes the first item where none is left; the host's dump lists
// what it took; an item the choice lacks, or a line no choice used, is a warning.
TEST(EventScript, ChooseTakesTheNamedItemsInTurn) {
  Game g;
  g.addScripts({{"main",
                 "*select\n{a\n!V001=1\n{b\n!V001=2\n{c\n!V001=3\n}\n"
                 "*select\n{d\n!V002=1\n{e\n!V002=2\n}\n*end\n"}});
  struct Case {
    const char* events;
    bool autoplay;
    int v1, v2;
    const char* warning;
  };
  const Case cases[] = {
      {"choose 3\nwait 500\nchoose 2\n", false, 3, 2, nullptr},
      {"choose 2\n", true, 2, 1, nullptr},
      {"choose 4\n", false, 0, 0, "the choice on offer has no item 4"},
      {"choose 1\nchoose 1\nchoose 1\n", false, 1, 1, "1 'choose' line(s) left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    const std::string state = g.dir.file(std::to_string(&c - cases) + ".json");
    auto r = runGame(g, std::string(c.events) + "wait 3000\nstate " + state + "\n", c.autoplay);
    EXPECT_EQ(r.engine->vars.val[1], c.v1);
    EXPECT_EQ(r.engine->vars.val[2], c.v2);
    if (c.warning)
      EXPECT_NE(r.stderrText.find(c.warning), std::string::npos) << r.stderrText;
    else
      EXPECT_EQ(r.stderrText, "");
    // Autoplay ends the run where the story ends, before the "state" line.
    if (c.v1 == 0 || c.autoplay) continue;
    Json o = test::parseJson(test::readText(state));
    Json taken = o["choicesTaken"];
    ASSERT_EQ(taken.size(), c.v2 ? 2 : 1);
    EXPECT_EQ(taken[0]["scenario"].get<std::string>(), "main");
    EXPECT_EQ(taken[0]["count"].get<int>(), 3);
    EXPECT_EQ(taken[0]["item"].get<int>(), c.v1);
  }
}

// Autoplay takes the title's first item at the start, but once the story has been
// cleared and the title's menu is back it ends there: its first item would only play the
// story again. A title reached without a clear is just one more choice.
TEST(Autoplay, EndsAtTheTitleAfterAClearedGame) {
  Game g;
  g.addScripts(
      {{"main", "*chain STITLE\n"},
       {"STITLE", "!V001=V001+1\n*select\n{はじめから\n*chain story\n{終了\n*exitgame\n}\n"},
       {"story",
        "!V002=V002+1\n*select\n{a\n{b\n*chain STITLE\n}\n"
        "text\n\\\n*gameclr\n*chain STITLE\n"}});
  auto r = runGame(g, "choose 1\nchoose 2\n", true);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.host->autoplayEnd(), "title");
  const Engine& e = *r.engine;
  // The title three times (at the start, after "b", after the clear), the story twice.
  EXPECT_EQ(e.vars.val[1], 3);
  EXPECT_EQ(e.vars.val[2], 2);
  EXPECT_EQ(e.script.currentName(), "STITLE");
  EXPECT_NE(e.run.choiceState, 0);
  EXPECT_FALSE(e.closed());
}

// A quick save holds the busy flag while its notice shows, over a page wait it left
// standing: until-idle waits for the engine to be done with it.
TEST(UntilIdle, WaitsForASaveToFinish) {
  Game g;
  g.addScripts({{"main", "!S000=0;S028=1\nabc\n\\\n"}});
  const std::string before = g.dir.file("before.json"), after = g.dir.file("after.json");
  auto r = runGame(g, "until-idle\nstate " + before + "\nkey q\nuntil-idle\nstate " + after + "\n");
  EXPECT_EQ(r.exitCode, 0);
  auto dump = [](const std::string& file) { return test::parseJson(test::readText(file)); };
  const Json b = dump(before), a = dump(after);
  EXPECT_EQ(a["busy"].get<int>(), 0);
  EXPECT_EQ(a["waitMode"].get<int>(), 1);
  EXPECT_TRUE(test::holds(a["saveSlots"], 99));
  // The notice fades in and out around its half second.
  EXPECT_GE(a["clockMs"].get<std::int64_t>() - b["clockMs"].get<std::int64_t>(), 1000);
}

// A popup takes its item from the line right after the click that opened it; an answer
// there is not the menu's but the next message box's.
TEST(EventScript, APopupLeavesAnAnswerLineToTheBox) {
  Game g;
  g.addScripts({{"main", "abc\n\\\n"}});
  auto r = runGame(g, "until-idle\nclick 5 5 right\nanswer cancel\nquit\nwait 100\n");
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.host->menusShown().size(), 1u);
  // "ゲームを終了しますか？" answered with cancel: the game goes on.
  EXPECT_FALSE(r.engine->closed());
}

TEST(VirtualClock, IdlePassesAndTimerTicksKeepTheirPeriods) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  auto r = runGame(g, "wait 1100\n");
  // 1100 ms: 20 ticks of 55 ms; idle passes every 30 ms from time 0.
  EXPECT_EQ(r.engine->run.tick, 20);
  EXPECT_EQ(r.engine->run.frame, 1100 / 30 + 1);
  EXPECT_EQ(r.engine->host.tickCount(), 1100);
}

TEST(VirtualClock, AutoModePacesPassesByItsSpeed) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  auto r = runGame(g, "wait 10\n");
  Engine& e = *r.engine;
  e.vars.sys[26] = 10;  // 5 x 10 + 15 = 65 ms a pass
  std::int64_t t = e.host.tickCount();
  EXPECT_EQ(e.idlePass(), t + 65);
  e.vars.sys[26] = 0;
  EXPECT_EQ(e.idlePass(), t + 30);
}

TEST(StateDump, HoldsTheDocumentedMembers) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  std::string file = g.dir.file("state.json");
  auto r = runGame(g, "wait 200\nstate " + file + "\n");
  Json o = test::parseJson(test::readText(file));
  for (const char* key : {"gameMode",
                          "waitMode",
                          "waitTicks",
                          "sleepTicks",
                          "voiceWait",
                          "choiceState",
                          "skipState",
                          "busy",
                          "interpreterEnabled",
                          "quit",
                          "autoCountdown",
                          "charsOnPage",
                          "textSkip",
                          "nextLine",
                          "frame",
                          "tick",
                          "clockMs",
                          "scenario",
                          "sys",
                          "val",
                          "flg",
                          "evr",
                          "t",
                          "g",
                          "strings",
                          "page",
                          "choices",
                          "music",
                          "lastVoice",
                          "loopSe",
                          "sounds",
                          "messages"})
    EXPECT_TRUE(o.contains(key)) << key;
  EXPECT_EQ(o["sys"].size(), 200u);
  EXPECT_EQ(o["val"].size(), 1000u);
  EXPECT_EQ(o["g"].size(), 10u);
  EXPECT_EQ(o["clockMs"].get<int>(), 200);
  EXPECT_EQ(o["strings"][0].get<std::string>(), std::string("蒼真"));
  Json page = o["page"];
  ASSERT_EQ(page["rows"].size(), 20u);
  EXPECT_EQ(page["rows"][0].get<std::string>(), std::string(100, ' '));
  EXPECT_EQ(o["scenario"]["current"].get<std::string>(), std::string("main"));
}

// The player program itself: options, the final dump after a start-up message, exit code.
TEST(PlayerProgram, FinalStateIsWrittenHoweverTheRunEnds) {
  test::TempDir dir;
  std::string game = dir.file("game");
  std::filesystem::create_directories(game);
  std::string state = dir.file("final.json");
  std::string cmd = std::string(TORVAN_PLAYER) + " --headless --game " + game + " --save-dir " +
                    dir.file("save") + " --settings " + dir.file("HOLVA.ini") +
                    " --seed 7 --final-state " + state + " 2>/dev/null";
  // The game could not start: the run fails, after the dump is written.
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
  Json o = test::parseJson(test::readText(state));
  Json messages = o["messages"];
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["caption"].get<std::string>(), std::string("Error!"));
  EXPECT_EQ(messages[0]["text"].get<std::string>(), std::string("ゲームデータを読み込めません。"));
  EXPECT_TRUE(o["quit"].get<bool>());

  for (const char* bad :
       {"--frobnicate", "--filter linear", "--scale 0", "--scale 2x", "--scale"}) {
    std::string badOption = std::string(TORVAN_PLAYER) + " --headless " + bad + " 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(badOption.c_str())), 2) << bad;
  }
}

// Under a memory limit the start never ends in an abort: the allocation that fails is
// told in one line and the player ends with code 1. The limits run down from plenty to
// too little for anything; the first that is too small fails inside the player.
TEST(PlayerProgram, OutOfMemoryIsOneLineAndAFailureNeverAnAbort) {
  test::Game g;
  g.addScripts({{"main", "x\n\\\n"}});
  const std::string err = g.dir.file("err.txt");
  bool told = false;
  for (int mb = 1024; mb >= 16 && !told; mb -= 8) {
    SCOPED_TRACE(mb);
    const std::string cmd = "ulimit -v " + std::to_string(mb * 1024) + "; exec " + TORVAN_PLAYER +
                            " --headless --game " + g.gameDir() + " --save-dir " + g.saveDir() +
                            " --settings " + g.settingsFile() + " 2>" + err;
    const int status = std::system(cmd.c_str());
    ASSERT_FALSE(WIFSIGNALED(status)) << test::readText(err);
    if (WEXITSTATUS(status) == 0) continue;
    const std::string text = test::readText(err);
    told = text.find("torvan: out of memory") != std::string::npos;
    if (told) {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1).find("torvan: out of memory"),
                0u)
          << text;
    }
  }
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace torvan
