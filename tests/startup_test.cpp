/*
 * Runs the headless game through start-up and closing, and checks what each run leaves behind.
 * Each test builds a Game directory, runs it with a list of scripted events, and then inspects the
 * engine's recorded messages, exit code, variables, tool strip rules and the files written to the
 * save folder. The closing tests also call formCloseQuery directly, after a short run, with run
 * flags set by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/sjis.h"
#include "headless_support.h"

namespace torvan {
namespace {

using test::Game;
using test::runGame;

// A message counts only when both its caption and its text match exactly, so the same text under
// another caption is not found.
bool hasMessage(const Engine& e, const std::string& caption, const std::string& text) {
  for (const MessageRecord& m : e.messages)
    if (m.caption == caption && m.text == text) return true;
  return false;
}

TEST(StartUp, MissingMainArchiveShowsErrorAndEnds) {
  Game g;
  // No scripts or archives were added, so this Game has no main archive at all.
  auto r = runGame(g, "wait 5000\n");
  EXPECT_TRUE(hasMessage(*r.engine, "Error!", "ゲームデータを読み込めません。"));
  EXPECT_TRUE(r.engine->closed());
  EXPECT_EQ(r.exitCode, 1);
  // It closed at the first idle pass, long before the events ran out.
  EXPECT_LT(r.engine->run.frame, 3);
}

// Game data that is there but cannot be played ends the run as a missing archive does,
// instead of leaving a black window that never moves.
TEST(StartUp, DamagedArchiveOrNoMainScenarioShowsErrorAndEnds) {
  struct Case {
    const char* name;
    // make shapes the game directory before the run; warning is the text that stderr must contain
    // to name the cause.
    std::function<void(Game&)> make;
    const char* warning;
  };
  const Case cases[] = {
      {"archive one byte short",
       [](Game& g) {
         g.addScripts({{"main", "テキスト\n\\\n"}});
         const std::string archive = g.gameDir() + "/qz_data.tvn";
         // Cutting one byte leaves the archive present but damaged, so the run reaches the failed
         // read rather than the missing-file case.
         std::filesystem::resize_file(archive, std::filesystem::file_size(archive) - 1);
       },
       "qz_data.tvn"},
      {"no main scenario",
       [](Game& g) {
         g.addScripts({{"opening", "テキスト\n\\\n"}});
       },
       "no scenario named 'main'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    c.make(g);
    auto r = runGame(g, "wait 5000\n");
    EXPECT_NE(r.stderrText.find(c.warning), std::string::npos) << r.stderrText;
    EXPECT_TRUE(hasMessage(*r.engine, "Error!", "ゲームデータを読み込めません。"));
    // Only the one error dialog is shown; the cause appears on stderr, not as a second message.
    EXPECT_EQ(r.engine->messages.size(), 1u);
    EXPECT_TRUE(r.engine->closed());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_LT(r.engine->run.frame, 3);
  }
}

TEST(StartUp, SetupNotRunShowsWarningAndNeverStartsTheStory) {
  Game g;
  g.addScripts({{"main", "テキスト\n\\\n"}});
  // GameDir=NULL is what this test uses for setup not run; the story script must then never load,
  // as the check on script.loaded below shows.
  g.setSettings("[KANOVELLA]\nGameDir=NULL\n");
  auto r = runGame(g, "wait 1000\n");
  EXPECT_TRUE(hasMessage(*r.engine, "Warning", "先にセットアップを実行してください。"));
  EXPECT_TRUE(r.engine->closed());
  EXPECT_FALSE(r.engine->script.loaded);
  EXPECT_EQ(r.exitCode, 1);
}

TEST(StartUp, StateGroupsTakeTheirInitialValues) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  g.setSettings("[KANOVELLA]\nClear=4\nGV03=-12\nPlayerName2=千早\nTXWStyle=2\nDatePanel=0\n");
  auto r = runGame(g, "wait 100\n");
  const Engine& e = *r.engine;
  EXPECT_TRUE(e.messages.empty());
  const auto& sys = e.vars.sys;
  EXPECT_EQ(sys[0], 3);
  EXPECT_EQ(sys[8], 8);
  EXPECT_EQ(sys[20], 250);
  EXPECT_EQ(sys[21], 550);
  EXPECT_EQ(sys[27], 5);
  // sys[100] takes its value from Clear=4 in the settings.
  EXPECT_EQ(sys[100], 4);
  EXPECT_EQ(sys[50], 0);  // "DatePanel" and "TXWStyle", for scripts to read
  EXPECT_EQ(sys[51], 2);
  // The ten values are compared with sys[80] to sys[89] in order, and a mismatch reports its
  // index.
  const std::int32_t positions[] = {400, 250, 550, 200, 400, 600, 100, 300, 500, 700};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sys[80 + i], positions[i]) << i;
  EXPECT_EQ(e.vars.g[3], -12);
  // PlayerName is not set, so string 0 holds the default name, while string 1 takes PlayerName2
  // from the settings.
  EXPECT_EQ(e.vars.string(0), *utf8ToSjis("蒼真"));
  EXPECT_EQ(e.vars.string(1), *utf8ToSjis("千早"));
  EXPECT_FALSE(e.page.windowShown);
  EXPECT_EQ(e.surfaces.screen.width, 800);
  EXPECT_EQ(e.surfaces.sprites[9].width, 200);
  EXPECT_EQ(e.script.scenario.size(), 262144u);
  EXPECT_EQ(e.script.currentName(), "main");
  EXPECT_EQ(e.archives.script[0].names.size(), 1u);
  // Menu level 3 leaves only quitting and the settings on the tool strip.
  EXPECT_TRUE(e.toolStripRules().quit);
  EXPECT_TRUE(e.toolStripRules().settings);
  EXPECT_FALSE(e.toolStripRules().load);
  EXPECT_FALSE(e.toolStripRules().save);
  EXPECT_TRUE(r.host->toolStrip().quit);
  EXPECT_TRUE(r.host->toolStrip().settings);
}

TEST(StartUp, MissingPlaylistsFileIsCreatedZeroFilled) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  runGame(g, "wait 10\n");
  Bytes kaiso = test::readBytes(g.saveDir() + "/kaiso.dat");
  ASSERT_EQ(kaiso.size(), 2640u);
  for (std::uint8_t b : kaiso) ASSERT_EQ(b, 0);
}

TEST(StartUp, ExistingPlaylistsAreReadNotReplaced) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  // Going by the offsets used here, entries[0][1] is at byte 4 and the names start at byte 2000,
  // 64 bytes apart, so slot 1's name is at 2064.
  Bytes kaiso(2640, 0);
  kaiso[4] = 7;            // slot 0, entry 1
  kaiso[2000 + 64] = 'A';  // name of slot 1
  test::writeBytes(g.saveDir() + "/kaiso.dat", kaiso);
  auto r = runGame(g, "wait 10\n");
  EXPECT_EQ(r.engine->playlists.entries[0][1], 7);
  EXPECT_EQ(r.engine->playlists.names[1][0], 'A');
  // The bytes after the run equal those written before it, so the existing file was read and not
  // rewritten.
  EXPECT_EQ(test::readBytes(g.saveDir() + "/kaiso.dat"), kaiso);
}

TEST(StartUp, FullScreenSettingEntersFullScreen) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  g.setSettings("[KANOVELLA]\nSMode=1\n");
  std::string state = g.dir.file("state.json");
  // The state event dumps during the run, so it records full screen while the window is still up.
  auto r = runGame(g, "wait 100\nstate " + state + "\n");
  EXPECT_NE(test::readText(state).find("\"fullScreen\": 1"), std::string::npos);
  EXPECT_FALSE(r.host->fullScreen());  // left again when the window went away
}

TEST(StartUp, CommandLineDisplayModeOverridesTheSettingForOneRun) {
  struct Case {
    const char* settings;
    std::int32_t chosen;  // --windowed 0, --fullscreen 1
    int fullScreen;
  };
  // The command line's choice stands whatever the setting says, borderless included.
  for (const Case& c : {Case{"SMode=1", 0, 0}, Case{"SMode=0", 1, 1}, Case{"SMode=2", 0, 0}}) {
    SCOPED_TRACE(c.settings);
    Game g;
    g.addScripts({{"main", "end\n"}});
    const std::string ini = std::string("[KANOVELLA]\n") + c.settings + "\n";
    g.setSettings(ini);
    // tune changes EngineOptions for this run only; the check below shows the settings file keeps
    // its SMode line.
    g.tune = [&](EngineOptions& o) { o.displayMode = c.chosen; };
    std::string state = g.dir.file("state.json");
    auto r = runGame(g, "wait 100\nstate " + state + "\n");
    EXPECT_EQ(r.engine->display.mode, c.chosen);
    EXPECT_NE(test::readText(state).find("\"fullScreen\": " + std::to_string(c.fullScreen)),
              std::string::npos);
    // The stored choice is kept.
    EXPECT_NE(test::readText(g.settingsFile()).find(std::string(c.settings) + "\n"),
              std::string::npos);
  }
}

TEST(Closing, QuestionDecidesAndCancelKeepsPlaying) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  // The cancel answer is queued before quit so that it is already waiting when the close question
  // is asked.
  auto r = runGame(g,
                   "wait 100\n"
                   "answer cancel\n"
                   "quit\n"
                   "wait 100\n");
  EXPECT_FALSE(r.engine->closed());
  EXPECT_EQ(r.engine->run.interpreterEnabled, 1);

  // This second run reuses the same game directory and answers ok, so the close goes ahead and
  // records cutRequest 1.
  auto closed = runGame(g, "wait 100\nquit\nanswer ok\nwait 100\n");
  EXPECT_TRUE(closed.engine->closed());
  EXPECT_EQ(closed.engine->run.cutRequest, 1);
  EXPECT_TRUE(hasMessage(*closed.engine, "確認", "ゲームを終了しますか？"));
}

TEST(Closing, QuitMenuOfTheToolStrip) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  auto r = runGame(g, "wait 100\nmenu 終了\nmenu ゲーム終了\nanswer ok\nwait 1000\n");
  EXPECT_TRUE(r.engine->closed());
  // A tick count under 1000 shows that the run ended before the final wait of 1000 had passed.
  EXPECT_LT(r.engine->host.tickCount(), 1000);
}

TEST(Closing, CloseDuringACuttableSequenceIsDeferred) {
  Game g;
  g.addScripts({{"main", "end\n"}});
  auto r = runGame(g, "wait 10\n");
  Engine& e = *r.engine;
  // With cutAllowed and busy both set, the close is put off: formCloseQuery returns false and sets
  // cutRequest to 2.
  e.run.cutAllowed = 1;
  e.run.busy = 1;
  EXPECT_FALSE(e.formCloseQuery());
  EXPECT_EQ(e.run.cutRequest, 2);
  e.run.cutAllowed = 0;
  EXPECT_FALSE(e.formCloseQuery());  // busy: refused without a question
  // Setting quit lets the close through even though busy is still 1.
  e.run.quit = true;
  EXPECT_TRUE(e.formCloseQuery());
}

}  // namespace
}  // namespace torvan
