// Branches, choices, click maps and the game-state commands, run headless.
#include <gtest/gtest.h>

#include "base/settings_store.h"
#include "interpreter_support.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

using test::Game;
using test::pageRow;
using test::play;
using test::stateOf;
using test::val;

// Each case runs one line between V001=1 and the V002/V003 markers. A true condition followed by
// "*go END" or by a bare label jumps past V002. A false condition, or a missing ")", runs on into
// it.
TEST(IfCommand, ActionsRunInTheSameLineOrJump) {
  struct Case {
    const char* line;
    int v1, v2, v3;
  };
  // V001 is 1; V002 marks the line after the "if ", V003 the label's line.
  const Case cases[] = {
      {"*if (V001=1) *go END", 1, 0, 1}, {"*if (V001=1) END", 1, 0, 1},
      {"*if (V001=2) *go END", 1, 1, 1}, {"*if (V001=1) !V001=5", 5, 1, 1},
      {"*if (V001=1 *go END", 1, 1, 1},  // no ")": a condition without an action
  };
  for (const Case& c : cases) {
    Game g;
    auto r =
        play(g, {{"main", std::string("!V001=1\n") + c.line + "\n!V002=1\n:END\n!V003=1\n=\n"}},
             "until-idle\n");
    EXPECT_EQ(val(r, 1), c.v1) << c.line;
    EXPECT_EQ(val(r, 2), c.v2) << c.line;
    EXPECT_EQ(val(r, 3), c.v3) << c.line;
  }
}

TEST(Cjmp, PicksTheAlternativeOrLeavesAfterTheBlock) {
  // Three alternatives follow the command, and V020 shows that the story carried on past the
  // closing "}".
  const char* body = "{\n!V010=1\n{\n!V011=1\n{\n!V012=1\n}\n!V020=1\n=\n";
  struct Case {
    const char* head;
    int taken;  // 10..12, or 0 for none
  };
  // The value picks an alternative counting from 0, so 1 takes the second block (V011). The value
  // 5 has no block, so none runs.
  const Case cases[] = {{"!V002=5\n*cjmp V002\n", 0},
                        {"!V002=1\n*cjmp V002\n", 11},
                        {"*cjmp\n", 10},  // SYS 6: the player kept the default names
                        {"!S006=1\n*cjmp\n", 11}};
  for (const Case& c : cases) {
    Game g;
    auto r = play(g, {{"main", std::string(c.head) + body}}, "until-idle\n");
    for (int v = 10; v <= 12; ++v) EXPECT_EQ(val(r, v), v == c.taken ? 1 : 0) << c.head << v;
    EXPECT_EQ(val(r, 20), 1) << c.head;
  }
}

TEST(Switch, ConditionsDefaultsAndNamedBlocks) {
  struct Case {
    const char* source;
    int taken;
  };
  // The first block whose condition holds is taken, and a block with no condition is the default.
  // With V001=3, "{x" has no condition in parentheses and nothing runs. The name ":sw" ties the
  // blocks and the closing "}" to "*switch sw".
  const Case cases[] = {
      {"!V001=2\n*switch\n{(V001=1)\n!V010=1\n{(V001=2)\n!V011=1\n{\n!V012=1\n}\n", 11},
      {"!V001=3\n*switch\n{(V001=1)\n!V010=1\n{(V001=2)\n!V011=1\n{\n!V012=1\n}\n", 12},
      {"!V001=3\n*switch\n{(V001=1)\n!V010=1\n{x\n!V011=1\n}\n", 0},
      {"!V001=1\n*switch sw\n{:sw(V001=1)\n!V010=1\n{:sw\n!V011=1\n}:sw\n", 10},
      {"!V001=2\n*switch sw\n{:sw(V001=1)\n!V010=1\n{:sw\n!V011=1\n}:sw\n", 11},
  };
  for (const Case& c : cases) {
    Game g;
    auto r = play(g, {{"main", std::string(c.source) + "!V020=1\n=\n"}}, "until-idle\n");
    for (int v = 10; v <= 12; ++v) EXPECT_EQ(val(r, v), v == c.taken ? 1 : 0) << c.source << v;
    EXPECT_EQ(val(r, 20), 1) << c.source;
  }
}

// Three choices: a plain one, one listed only while F005 is set, and one whose caption "$0"
// appears in the list as a name.
const char* kSelect =
    "*select\n{Yes\nyes text\n{(F005=1)Secret\nsecret text\n{$0\nname text\n}\n"
    "!V001=1\n=\n";

TEST(Select, ListsChoicesWithConditionsAndNames) {
  // Runs once without F005 and once with it, so the list holds 2 or 3 choices.
  for (bool secret : {false, true}) {
    Game g;
    auto r = play(g, {{"main", std::string(secret ? "!F005=1\n" : "") + kSelect}}, "until-idle\n");
    Json s = stateOf(r);
    EXPECT_EQ(s["choiceState"].get<int>(), 1);
    Json choices = s["choices"];
    ASSERT_EQ(choices.size(), secret ? 3 : 2);
    EXPECT_EQ(choices[0]["text"].get<std::string>(), "Yes");
    if (secret) {
      EXPECT_EQ(choices[1]["text"].get<std::string>(), "Secret");
    }
    EXPECT_EQ(choices.back()["text"].get<std::string>(), "蒼真");
    // The window: rows 45 pixels apart from 190 - 22 x n.
    Json area = choices[0]["area"];
    // With 2 choices the top is 190 - 44 = 146; with 3 it is 124.
    EXPECT_EQ(area[1].get<int>(), 190 - 22 * choices.size());
  }
}

TEST(Select, TakingAChoiceRunsItsLinesAndSkipsTheOthers) {
  Game g;
  // Two choices: the window's rows start at y 146.
  auto r = play(g, {{"main", kSelect}}, "until-idle\nclick 400 150\nuntil-idle\n", "Delay=1\n");
  Json s = stateOf(r);
  EXPECT_EQ(s["choiceState"].get<int>(), 0);
  EXPECT_EQ(s["waitMode"].get<int>(), 2);
  EXPECT_EQ(val(r, 1), 1);
  // Only the chosen block's text reaches the page; the secret and name blocks are skipped.
  EXPECT_EQ(pageRow(s, 1), "  yes text");
  EXPECT_EQ(pageRow(s, 2), "");
  EXPECT_EQ(s["sys"][10].get<int>(), 0);
}

TEST(Select, AClickOutsideTheWindowTakesNothingAndAnEmptyListWaits) {
  Game g;
  // (10, 10) lies outside the 400-wide window that starts at x 200, so the list is still open 300
  // ms later.
  auto r = play(g, {{"main", kSelect}}, "until-idle\nclick 10 10\nwait 300\n");
  EXPECT_EQ(r.engine->run.choiceState, 1);
  Game g2;
  // An empty list still enters the choice state but has no row to take, so the V001 line after it
  // never runs.
  auto r2 = play(g2, {{"main", "*select\n}\n!V001=1\n"}}, "until-idle\nclick 400 190\nwait 300\n");
  EXPECT_EQ(r2.engine->run.choiceState, 1);
  EXPECT_EQ(r2.engine->script.choices.count, 0);
  EXPECT_EQ(val(r2, 1), 0);
}

TEST(Select, AtMost32ChoicesOf63Bytes) {
  std::string source = "*select\n";
  // 33 captions of 70 letters each: one more than the count limit, and every one over the byte
  // limit.
  for (int i = 0; i < 33; ++i) source += "{" + std::string(70, char('a' + i % 26)) + "\n";
  source += "}\n";
  Game g;
  auto r = play(g, {{"main", source}}, "until-idle\n");
  Json choices = stateOf(r)["choices"];
  ASSERT_EQ(choices.size(), 32u);
  EXPECT_EQ(choices[0]["text"].get<std::string>().size(), 63u);
  EXPECT_NE(r.stderrText.find("more than 32"), std::string::npos);
}

TEST(Select, RecordedChoicesAreReplayed) {
  Game g;
  // Each choice increments its own variable, so a second pass through B shows up as V002 back at 1
  // once VAL has been cleared.
  const char* source = "*rec\n*select\n{A\n!V001=V001+1\n{B\n!V002=V002+1\n}\n=\n";
  auto r = play(g, {{"main", source}}, "until-idle\nclick 400 200\nuntil-idle\n");
  Engine& e = *r.engine;
  ASSERT_EQ(val(r, 2), 1);
  // The record numbers the taken choice from 1, so B is stored as 2.
  EXPECT_EQ(e.vars.sys[151], 1);
  EXPECT_EQ(e.vars.sys[152], 1);
  EXPECT_EQ(e.script.record[0], 2);

  // Replaying: "rec" keeps the mode, the list takes the recorded choice by itself, and
  // recording resumes once the record is used up.
  e.vars.sys[151] = 2;
  // Reloading main restarts the story with SYS 151 at 2, and clearing waitMode lets RunStep go on
  // without waiting. After two steps the list has taken B from the record with no click.
  ASSERT_TRUE(LoadScenario(e, "main", ScenarioTarget::Story));
  e.run.waitMode = 0;
  RunStep(e);
  RunStep(e);
  EXPECT_EQ(e.run.choiceState, 0);
  EXPECT_EQ(e.vars.val[2], 1);  // "rec" cleared VAL, then B ran again
  EXPECT_EQ(e.vars.val[1], 0);
  EXPECT_EQ(e.vars.sys[151], 1);
  EXPECT_EQ(e.vars.sys[152], 1);
  EXPECT_EQ(e.vars.sys[153], 1);
}

TEST(Clickmap, AreasFromTheMapScenarioWithConditionsAndLabels) {
  const char* map =
      ";maps\n:room\n3\n*door,100,100,200,200\nlamp,300,300,250,250\n"
      "#box,400,400,500,500,0,0,50,50\n";
  // The blocks pair in order with the map's three areas (door, lamp, box); the second is disabled
  // because F001 is never set.
  const char* main = "*clickmap room\n{\n!V001=1\n{(F001=1)\n!V002=1\n{Chest\n!V003=1\n}\n=\n";
  Game g;
  auto r = play(g, {{"main", main}, {"map", map}}, "until-idle\n");
  Json s = stateOf(r);
  EXPECT_EQ(s["choiceState"].get<int>(), 4);
  Json c = s["choices"];
  ASSERT_EQ(c.size(), 3u);
  // The lamp's corners are given as 300,300,250,250 and come back with the smaller corner first.
  EXPECT_EQ(c[1]["area"], Json::array({250, 250, 300, 300}));
  EXPECT_FALSE(c[1]["enabled"].get<bool>());
  // "lamp": 4 bytes of 8 pixels plus 32, centred in its area.
  EXPECT_EQ(c[1]["labelBox"], Json::array({243, 263, 307, 287}));
  EXPECT_EQ(c[2]["text"].get<std::string>(), "Chest");
  // "Chest" is 5 bytes, so its label is 5 x 8 + 32 = 72 wide; centred in the 100-wide box it
  // starts at 400 + 14 = 414. The lamp's 64-wide label, centred on 275, likewise spans 243 to 307.
  EXPECT_EQ(c[2]["labelBox"][0].get<int>(), 400 + (100 - 72) / 2);

  // Both buttons at (150, 150) take the door. (275, 275) hits the disabled lamp, and (100, 150)
  // lies on the door's edge.
  for (const char* click : {"click 150 150", "click 150 150 right", "click 275 275",
                            "click 100 150", "click 450 450"}) {
    Game g2;
    auto r2 = play(g2, {{"main", main}, {"map", map}},
                   std::string("until-idle\n") + click + "\nuntil-idle\n");
    const bool door = std::string(click).find("150 150") != std::string::npos;
    const bool chest = std::string(click).find("450") != std::string::npos;
    EXPECT_EQ(val(r2, 1), door ? 1 : 0) << click;  // strictly inside only
    EXPECT_EQ(val(r2, 2), 0) << click;             // disabled by its condition
    EXPECT_EQ(val(r2, 3), chest ? 1 : 0) << click;
  }
}

TEST(GameState, GetMaxGameinitTitleMusic) {
  Game g;
  // get_max stores in its first operand the largest of 0 and the others: 3, 9, -1 gives 9, and -1,
  // -3 gives 0. SYS 190 and 191 keep both results before gameinit clears the V, F and T variables.
  auto r =
      play(g,
           {{"main",
             "!V002=3;V003=9;V004=-1;V005=-3;F001=1;T0005=1\n*get_max V001,V002,V003,V004\n"
             "*get_max V006,V004,V005\n!S190=V001;S191=V006\n*gameinit\n*title 第一章\n*music 3\n"
             "*music -200\n!V008=S005\n*spr a,b\n=\n"}},
           "until-idle\n");
  const Engine& e = *r.engine;
  EXPECT_EQ(e.vars.sys[190], 9);
  EXPECT_EQ(e.vars.sys[191], 0);  // the largest of 0 and the operands
  EXPECT_EQ(e.vars.val[1], 0);    // cleared by "gameinit", as the flags are
  EXPECT_FALSE(e.vars.flg.get(1));
  EXPECT_FALSE(e.vars.t.get(5));
  EXPECT_EQ(stateOf(r)["chapterTitle"].get<std::string>(), "第一章");
  EXPECT_EQ(e.vars.sys[3], 0);
  EXPECT_EQ(e.vars.sys[5], 0);
  // The operand text of "*spr" is kept as one field.
  EXPECT_EQ(fieldString(e.script.sprites), "a,b");
}

TEST(GameState, MarksStopSkippingAtUnreadText) {
  Game g;
  // Ctrl is held from the start, so skipping reaches mark 5 while it is still unread and stops at
  // the "=" after V001.
  auto r = play(g, {{"main", "*mark 5\n*mark 80001\n!V001=1\n=\n"}}, "key ctrl down\nwait 300\n");
  const Engine& e = *r.engine;
  EXPECT_TRUE(e.vars.readMarks.get(5));
  EXPECT_EQ(e.run.skipState, 0);
  EXPECT_EQ(e.run.waitMode, 2);  // no longer skipped

  // Read before: skipping runs on through the "=" wait.
  Game g2;
  // Here mark 5 has already run during the first 100 ms, so once Ctrl is held the text behind it
  // counts as read and skipping carries the story on to V002.
  auto r2 = play(g2, {{"main", "*mark 5\n!V001=1\n=\n!V002=1\n=\n"}},
                 "wait 100\nkey ctrl down\nwait 300\n");
  EXPECT_EQ(r2.engine->run.skipState, 1);
  EXPECT_EQ(val(r2, 2), 1);
}

TEST(GameState, GameclrCountsInTheSiblingStore) {
  Game g;
  // Two clears count to 2 in SYS 100, set EVR 999, and write the same count as Clear in the "lumo"
  // section of the file beside the settings file.
  auto r = play(g, {{"main", "*gameclr\n*gameclr\n=\n"}}, "until-idle\n");
  EXPECT_EQ(r.engine->vars.sys[100], 2);
  EXPECT_TRUE(r.engine->vars.evr.get(999));
  SettingsStore lumo(SettingsStore::siblingFile(g.settingsFile()), "lumo");
  EXPECT_EQ(lumo.readInt("Clear", 0), 2);
}

TEST(GameState, ExitgameClosesAfterTheQuestion) {
  Game g;
  // "answer ok" answers the question the command asks before the engine closes.
  auto r = play(g, {{"main", "*exitgame\n=\n"}}, "answer ok\nwait 200\n");
  EXPECT_TRUE(r.engine->closed());
}

}  // namespace
}  // namespace torvan
