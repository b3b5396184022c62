// The name entry of "setname", played headless: which names it takes, what it does with
// the ones it refuses, S006, the settings file, the name in the text, and a dialog that
// only a valid "ＯＫ" closes.
#include <gtest/gtest.h>

#include "base/sjis.h"
#include "dialog_support.h"
#include "dialogs/name_entry.h"

namespace torvan {
namespace {

using test::controlOf;
using test::dialogOf;
using test::Game;
using test::playStory;

// The story runs the name entry at "*setname" and then shows one page; the tests expect that
// page's speaker to be string 0, the name just taken.
constexpr const char* kStory = "*setname\n>＄０\n　よろしく。\n\\\n";

// Reads one key of the game's settings file under "KANOVELLA" and turns it from Shift JIS into
// UTF-8, so it can be compared with the UTF-8 literals below.
std::string storedName(const Game& g, const char* key) {
  return sjisToUtf8(SettingsStore(g.settingsFile(), "KANOVELLA").readString(key, ""));
}

// The cases mark the limits: no characters and five are both out of range; a half-width letter is
// refused in either position, as are half-width katakana and an emoji. One, four and kanji are
// taken.
TEST(NameEntry, AcceptsOneToFourFullWidthCharactersOnly) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"", false},  {"あいうえお", false}, {"あa", false},     {"aあ", false}, {"ｱｲｳ", false},
      {"😀", false}, {"あ", true},          {"ＡＢＣＤ", true}, {"蒼真", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only whether a name comes back is checked here, not what it is.
    EXPECT_EQ(acceptedName(c.name).has_value(), c.accepted);
  }
}

TEST(NameEntry, RefusedNamesGiveThePreviousNameBackAndTheDialogStaysOpen) {
  // Each refused name is typed and OK pressed, the state is captured as "refused", and then a
  // valid name is typed so that the dialog closes.
  for (const char* refused : {"\"\"", "あいうえお", "ゆうa"}) {
    SCOPED_TRACE(refused);
    Game g;
    // The settings text seeds PlayerName, so the refusal can be seen handing back "ゆうき".
    auto p = playStory(g, kStory, "PlayerName=ゆうき\n",
                       std::string("wait 100\ndialog set 名前 ") + refused +
                           "\ndialog press ＯＫ\nstate refused\n"
                           "dialog set 名前 ＡＢＣＤ\ndialog press ＯＫ\n"
                           "until-idle\nstate story\n");
    EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    const Json dialog = dialogOf(p["refused"]);
    EXPECT_EQ(dialog["kind"].get<std::string>(), "name");
    EXPECT_EQ(dialog["caption"].get<std::string>(), "名前の変更");
    EXPECT_EQ(controlOf(p["refused"], "名前")["value"].get<std::string>(), "ゆうき");
    EXPECT_EQ(p["refused"]["strings"][0].get<std::string>(), "ゆうき");
    // Four full-width characters are taken: string 0, the file, the text and S006.
    EXPECT_TRUE(p["story"]["dialog"].is_null());
    EXPECT_EQ(p["story"]["strings"][0].get<std::string>(), "ＡＢＣＤ");
    EXPECT_EQ(storedName(g, "PlayerName"), "ＡＢＣＤ");
    // The second name is never typed here, yet the test expects "蒼真" to be stored under
    // PlayerName2.
    EXPECT_EQ(storedName(g, "PlayerName2"), "蒼真");
    // S006 is 1 after a typed name is taken; the next test shows the default path leaving it at 0.
    EXPECT_EQ(p["story"]["sys"][6].get<int>(), 1);
    EXPECT_EQ(p["story"]["page"]["speaker"].get<std::string>(), "ＡＢＣＤ");
  }
}

TEST(NameEntry, DefaultThenOkLeavesS006At0) {
  Game g;
  // The story sets S006 to 1 first, so reading 0 at the end shows that accepting the defaults
  // clears it. "enter" stands for OK here.
  auto p = playStory(g, std::string("!S006=1\n") + kStory, "PlayerName=ゆうき\nPlayerName2=はる\n",
                     "wait 100\nstate shown\ndialog press デフォルト\nstate default\n"
                     "dialog key enter\nuntil-idle\nstate story\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  EXPECT_EQ(controlOf(p["shown"], "名前")["value"].get<std::string>(), "ゆうき");
  // The second field stays hidden while the stored second name is acceptable. The last test shows
  // it appearing for one that would be refused.
  EXPECT_FALSE(controlOf(p["shown"], "名前2")["visible"].get<bool>());
  EXPECT_EQ(controlOf(p["default"], "名前")["value"].get<std::string>(), "蒼真");
  EXPECT_EQ(controlOf(p["default"], "名前2")["value"].get<std::string>(), "蒼真");
  EXPECT_EQ(p["story"]["sys"][6].get<int>(), 0);
  EXPECT_EQ(storedName(g, "PlayerName"), "蒼真");
  EXPECT_EQ(storedName(g, "PlayerName2"), "蒼真");
}

TEST(NameEntry, OnlyAValidOkClosesIt) {
  Game g;
  // Escape is sent, and then five seconds pass with no further input.
  auto p = playStory(g, kStory, "wait 100\ndialog key esc\nwait 5000\nstate open\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  EXPECT_EQ(dialogOf(p["open"])["kind"].get<std::string>(), "name");
  // The engine still reports itself busy while the dialog waits.
  EXPECT_EQ(p["open"]["busy"].get<int>(), 1);
  // The events ended with it open: the run ends there and nothing was stored.
  EXPECT_EQ(p.run.engine->dialogs.open, nullptr);
  EXPECT_FALSE(test::stored(g, "PlayerName"));
}

TEST(NameEntry, AStoredSecondNameItWouldRefuseIsShownToBeMended) {
  Game g;
  // "abc" is a second name that the entry would refuse. OK is pressed once with it untouched, and
  // then again after it is mended to "はる".
  auto p = playStory(g, kStory, "PlayerName2=abc\n",
                     "wait 100\nstate shown\ndialog press ＯＫ\nstate kept\n"
                     "dialog set 名前2 はる\ndialog press ＯＫ\nuntil-idle\nstate story\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  EXPECT_TRUE(controlOf(p["shown"], "名前2")["visible"].get<bool>());
  EXPECT_FALSE(dialogOf(p["kept"]).empty());
  EXPECT_EQ(controlOf(p["kept"], "名前2")["value"].get<std::string>(), "abc");
  EXPECT_EQ(storedName(g, "PlayerName2"), "はる");
  EXPECT_EQ(p["story"]["strings"][1].get<std::string>(), "はる");
  EXPECT_EQ(p["story"]["sys"][6].get<int>(), 1);
}

}  // namespace
}  // namespace torvan
