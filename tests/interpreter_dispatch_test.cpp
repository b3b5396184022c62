// Scenario storage, line dispatch, the text-output loop, labels, blocks and calls, run
// headless and checked through the state dump.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "interpreter_support.h"
#include "script/command_table.h"

namespace torvan {
namespace {

using test::Game;
using test::pageRow;
using test::play;
using test::scenarioOf;
using test::stateOf;
using test::val;

// Two checks: each word in the table must match itself, and sample lines must match the expected
// word and leave the expected argument.
TEST(CommandTable, EveryWordDispatchesToItselfAndArgumentsAreCut) {
  for (const Command& c : commandTable()) {
    CommandCall call;
    // Words are matched in table order, so an earlier word that is a prefix of a later one would
    // be returned here instead of the later entry.
    EXPECT_EQ(matchCommand(c.word, call), &c) << c.word << " is shadowed by an earlier word";
  }
  struct Case {
    const char* text;
    const char* word;  // nullptr: no command
    const char* argument;
  };
  // Matching ignores case ("GRA", "SeLoop"). A word ending in a space needs that space, so a bare
  // "gra" matches nothing. After a word without a space one character is dropped: "recstart" gives
  // "rec" with "tart", and "endless" gives "end" with "ess".
  const Case cases[] = {
      {"GRA bg01,1", "gra ", "bg01,1"},
      {"grb x", "grb ", "x"},
      {"gra", nullptr, ""},
      {"endless", "end", "ess"},
      {"exitgame", "exitgame", ""},
      {"exit", "exit", ""},
      {"recstart", "rec", "tart"},
      {"sleep 300", "sleep ", "300"},
      {"switch", "switch", ""},
      {"switch blk", "switch", "blk"},
      {"SeLoop SEH4", "seloop ", "SEH4"},
      {"nonsense", nullptr, ""},
      {"cjmp V002", "cjmp", "V002"},
  };
  for (const Case& c : cases) {
    CommandCall call;
    const Command* m = matchCommand(c.text, call);
    // A null word means no command may match, so the argument is not checked.
    if (!c.word) {
      EXPECT_EQ(m, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.text;
    EXPECT_STREQ(m->word, c.word) << c.text;
    EXPECT_EQ(call.argument, c.argument) << c.text;
  }
}

// Text rows start after two blank cells ("  abc") and an empty line still uses a row. The log
// keeps the line without that indent.
TEST(Dispatch, TextLinesAndEmptyLinesAdvanceTheRow) {
  Game g;
  auto r = play(g, {{"main", "abc\n\nxyz\n\\\n"}}, "until-idle\n", "Delay=1\n");
  Json s = stateOf(r);
  EXPECT_EQ(s["waitMode"].get<int>(), 1);
  EXPECT_EQ(pageRow(s, 1), "  abc");
  EXPECT_EQ(pageRow(s, 2), "");
  EXPECT_EQ(pageRow(s, 3), "  xyz");
  ASSERT_FALSE(s["log"]["lines"].empty());
  EXPECT_EQ(s["log"]["lines"][0].get<std::string>(), "abc");
}

TEST(Dispatch, UnknownCommandsAndCommentsAreSkippedAndAssignmentsRun) {
  Game g;
  auto r = play(g, {{"main", "; comment\n*frobnicate 1\n@calc V001=2+3*4\n!V002=5 0;F010=1\n=\n"}},
                "until-idle\n");
  // 2+3*4 gives 20 because the expression is worked left to right, (2+3)*4. "5 0" reads as 50, and
  // ";" chains the flag assignment onto the same line.
  EXPECT_EQ(val(r, 1), 20);
  EXPECT_EQ(val(r, 2), 50);
  EXPECT_TRUE(r.engine->vars.flg.get(10));
  EXPECT_EQ(r.engine->run.waitMode, 2);
}

// The second archive writes its lines ending in a zero byte rather than a newline. Its "MAIN"
// replaces the first archive's "main", so V001 ends as 2, not 1.
TEST(Dispatch, ScenarioInTheSecondArchiveWins) {
  Game g;
  g.addScripts({{"main", "!V001=1\n=\n"}});
  std::vector<ArchiveSource> second = {
      {"MAIN", Bytes{'!', 'V', '0', '0', '1', '=', '2', 0, '=', 0}}};
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_data2.tvn", second, ArchiveLayout::Script).ok());
  auto r = test::runGame(g, "until-idle\n");
  EXPECT_EQ(val(r, 1), 2);
}

// Labels match without regard to case. ":L" is found before ":l", so V001 is 1, not 11. The jump
// to the missing "NOWHERE" only warns, and the next line sets V002.
TEST(Labels, FirstOccurrenceWinsAndAMissingLabelFallsThrough) {
  Game g;
  auto r = play(
      g,
      {{"main", "*go L\n!V009=9\n:L\n!V001=V001+1\n*go NOWHERE\n!V002=1\n=\n:l\n!V001=V001+10\n"}},
      "until-idle\n");
  EXPECT_EQ(val(r, 1), 1);
  EXPECT_EQ(val(r, 9), 0);
  EXPECT_EQ(val(r, 2), 1);
  EXPECT_NE(r.stderrText.find("no label 'NOWHERE'"), std::string::npos);
}

// Both the bare "{ ... }" and the named "{:blk ... }:BLK" are jumped over. Only the line after
// them runs.
TEST(Blocks, PlainAndNamedBlocksAreSkippedInNormalFlow) {
  Game g;
  auto r = play(g, {{"main", "{\n!V001=1\n}\n{:blk(cond\n!V002=1\n}:BLK\n!V003=1\n=\n"}},
                "until-idle\n");
  EXPECT_EQ(val(r, 1), 0);
  EXPECT_EQ(val(r, 2), 0);
  EXPECT_EQ(val(r, 3), 1);
}

// With no closing "}" the skip runs off the end of the scenario, so the assignment inside is never
// reached.
TEST(Blocks, AMissingBlockEndEndsTheScenario) {
  Game g;
  auto r = play(g, {{"main", "{:nope\n!V001=1\n"}}, "until-idle 1000\n");
  EXPECT_EQ(val(r, 1), 0);
  EXPECT_TRUE(r.engine->storyStandsStill());
}

// Trace: "sub" sets V002=5 and returns, so V003=6. "sub2:B" starts at B, so only V005 is set
// before "*end". "$0" takes the player name "sub3" from the settings, giving V007=7. "nothere:C"
// jumps to C in main, sets V008 and stops at "=" before V009.
TEST(Calls, RunningOffACalledScenarioReturnsAfterTheCallLine) {
  Game g;
  g.setSettings("[KANOVELLA]\nPlayerName=sub3\n");
  auto r = play(g,
                {{"main",
                  "*go START\n:C\n!V008=8\n=\n:START\n*call sub\n!V003=V002+1\n*call sub2:B\n"
                  "*call $0\n*call nothere:C\n!V009=1\n=\n"},
                 {"sub", "!V002=5\n"},
                 {"sub2", ":A\n!V004=1\n:B\n!V005=1\n*end\n!V006=1\n"},
                 {"sub3", "!V007=7\n"}},
                "until-idle\n");
  EXPECT_EQ(val(r, 3), 6);
  EXPECT_EQ(val(r, 4), 0);
  EXPECT_EQ(val(r, 5), 1);
  EXPECT_EQ(val(r, 6), 0);
  EXPECT_EQ(val(r, 7), 7);
  // The label of a missing scenario is searched in the caller.
  EXPECT_EQ(val(r, 8), 8);
  EXPECT_EQ(val(r, 9), 0);
  Json sc = scenarioOf(stateOf(r));
  EXPECT_EQ(sc["current"].get<std::string>(), "main");
  EXPECT_EQ(sc["depth"].get<int>(), 0);
}

// Each cN sets V0n, calls c(n+1) and sets V1nn once that call returns. Main counts as depth 0, so
// c1 to c9 run and the call to c10 is refused.
TEST(Calls, ATenthNestedCallIsRefused) {
  test::Scripts scripts = {{"main", "*call c1\n!V200=1\n=\n"}};
  for (int n = 1; n <= 10; ++n)
    scripts.push_back(
        {"c" + std::to_string(n), "!V0" + std::string(n < 10 ? "0" : "") + std::to_string(n) +
                                      "=1\n*call c" + std::to_string(n + 1) + "\n!V1" +
                                      (n < 10 ? "0" : "") + std::to_string(n) + "=1\n"});
  Game g;
  auto r = play(g, scripts, "until-idle\n");
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(val(r, n), 1) << n;
    EXPECT_EQ(val(r, 100 + n), 1) << n;
  }
  // c10 never ran, yet every caller still finished, ending back in main with V200 set.
  EXPECT_EQ(val(r, 10), 0);
  EXPECT_EQ(val(r, 200), 1);
  EXPECT_NE(r.stderrText.find("refused"), std::string::npos);
  EXPECT_EQ(r.engine->script.currentName(), "main");
}

// The 3001-character comment line is cut to 2047 without swallowing the line after it. "big"
// passes 262144 bytes and is not loaded, so its call is skipped and V002 is still set.
TEST(Guards, OverlongLinesAreCutAndOversizeScenariosRefused) {
  Game g;
  std::string big;
  while (big.size() <= 262144) big += ";" + std::string(1000, 'x') + "\n";
  auto r = play(
      g,
      {{"main", ";" + std::string(3000, 'a') + "\n!V001=1\n*call big\n!V002=1\n=\n"}, {"big", big}},
      "until-idle\n");
  EXPECT_EQ(val(r, 1), 1);
  EXPECT_EQ(val(r, 2), 1);
  EXPECT_EQ(r.engine->script.depth, 0);
  EXPECT_NE(r.stderrText.find("cut to 2047"), std::string::npos);
  EXPECT_NE(r.stderrText.find("not loaded"), std::string::npos);
}

// A loop without a wait is cut at every pass; it is warned about at most once for each
// line it was cut at, not at every pass.
TEST(Guards, ALoopWithoutWaitsWarnsOncePerLine) {
  // Capping each step at 1000 lines forces the endless loop to be cut many times within the 3000
  // ms.
  Game g;
  g.prepare = [](Engine& e) { e.script.maxLinesPerStep = 1000; };
  auto r = play(g, {{"main", ":LOOP\n!V001=V001+1\n*go LOOP\n"}}, "wait 3000\n");
  EXPECT_GT(val(r, 1), 10000);  // it ran on over many passes
  std::size_t warned = 0;
  const std::string& err = r.stderrText;
  for (std::size_t at = err.find("without waiting"); at != std::string::npos;
       at = err.find("without waiting", at + 1))
    ++warned;
  EXPECT_GE(warned, 1u);
  // The loop has three lines it can be cut at, so at most three warnings may appear.
  EXPECT_LE(warned, 3u) << err;
}

TEST(TextOutput, NameSequenceInlineTagsAndRuby) {
  struct Case {
    const char* source;
    const char* row1;
  };
  // Flag 28 changes what ＄０ prints, and ＄２ prints nothing here. [?V001] inserts -7, the unknown
  // [zzz] and <ruby> vanish, and [$1] inserts the name.
  const Case cases[] = {
      {"!F028=1\n＄０と＄２\n\\\n", "  へたれと"},
      {"＄０と\n\\\n", "  蒼真と"},
      {"!V001=-7\nA[?V001]B[zzz]C<ruby>D[$1]\n\\\n", "  A-7BCD蒼真"},
  };
  for (const Case& c : cases) {
    Game g;
    auto r = play(g, {{"main", c.source}}, "until-idle\n", "Delay=1\n");
    EXPECT_EQ(pageRow(stateOf(r), 1), std::string(c.row1)) << c.source;
  }
}

TEST(TextOutput, ColourWideSpacingAndSpeakerName) {
  Game g;
  // ">＄１" sets the speaker from the name sequence, "[col 9]" the colour and "[2]" a two-column
  // advance.
  auto r = play(g, {{"main", ">＄１\n[col 9]あ[2]いう\n\\\n"}}, "until-idle\n", "Delay=1\n");
  const Engine& e = *r.engine;
  EXPECT_EQ(e.page.colours[1][2], 1);  // 9 & 7
  EXPECT_EQ(e.page.grid[1][4], 0x82);  // "い" after a 2-column advance...
  EXPECT_EQ(e.page.grid[1][7], 0x82);  // ...and "う" three columns later
  Json state = stateOf(r);
  EXPECT_EQ(state["page"]["speaker"].get<std::string>(), "蒼真");
  EXPECT_EQ(pageRow(state, 0), "蒼真");  // the name row of the grid
}

TEST(TextOutput, MarksInTextWaitClearOrWaitForALine) {
  struct Case {
    const char* source;
    int waitMode;
    bool pageCleared;
  };
  // ▼ waits for a click (mode 1), 〓 waits in mode 2, and ▽ also clears the page.
  const Case cases[] = {
      {"ab▼cd\n!V001=1\n", 1, false},
      {"ab〓cd\n!V001=1\n", 2, false},
      {"ab▽cd\n=\n", 2, true},
  };
  for (const Case& c : cases) {
    Game g;
    auto r = play(g, {{"main", c.source}}, "until-idle\n", "Delay=1\n");
    Json s = stateOf(r);
    EXPECT_EQ(s["waitMode"].get<int>(), c.waitMode) << c.source;
    EXPECT_EQ(pageRow(s, 1), c.pageCleared ? "" : "  ab") << c.source;
    EXPECT_EQ(val(r, 1), 0) << c.source;  // the rest of the line is dropped
  }
}

TEST(TextLog, TakesEveryLineAsTheReaderSawIt) {
  // A speaker, a line with an inline voice (not logged) and inserted text, a line that
  // wraps, the wait marks, a voice command, the page-clear mark and the page wait.
  const std::string wraps(45, 'x');
  // Two clicks release the ▼ and 〓 waits, and the last until-idle stops at the page wait.
  const std::string source =
      ">名\nabc[voice V02]d[?5]\n" + wraps + "\nef▼gh\nij〓kl\n*voice V01\nmn▽op\n\\\n";
  Game g;
  auto r = play(g, {{"main", source}},
                "until-idle\nclick 400 300\nuntil-idle\nclick 400 300\nuntil-idle\n", "Delay=1\n");
  Json state = stateOf(r);
  Json log = state["log"];
  const std::vector<std::string> expected = {
      "名", "abcd5", std::string(40, 'x'), std::string(5, 'x'), "ef", "ij", "@V01", "mn", ""};
  std::vector<std::string> lines;
  for (const auto& l : log["lines"]) lines.push_back(l.get<std::string>());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(log["count"].get<int>(), 9);
  // Each of the nine entries moves the write position by 70.
  EXPECT_EQ(log["writePos"].get<int>(), 9 * 70);
  // The page wait committed the page with the voices started since the last commit.
  EXPECT_EQ(r.engine->history.counter, 1);
  // Voices are listed in the order they started, inline one first, each followed by a space.
  EXPECT_STREQ(r.engine->history.voiceLists[0].data(), "V02 V01 ");
}

}  // namespace
}  // namespace torvan
