// The configuration dialog played headless: what each control writes to the settings
// file and when the engine applies it, the sound page's effects, the window colour that
// waits for the close, the font list, values out of range, the page it opens on, the
// two ways in, and the scene preferences it shares with their own dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/archive_writer.h"
#include "archive/png_io.h"
#include "base/sjis.h"
#include "dialog_support.h"
#include "interpreter_support.h"

namespace torvan {
namespace {

using test::controlOf;
using test::dialogOf;
using test::Game;
using test::playDialogs;
using test::playStory;
using test::scenarioOf;
using test::storedInt;

// A story that opens the window on a page of text and waits there.
constexpr const char* kPage = "　設定のテスト。\n\\\n";

// Writes an archive in the game directory with one entry per name, each holding the single byte
// 'x'; the tests check only the names of what starts playing.
void addSoundArchive(Game& g, const std::string& file, const std::vector<std::string>& names) {
  std::vector<ArchiveSource> entries;
  for (const auto& n : names) entries.push_back({n, Bytes{'x'}});
  ASSERT_TRUE(writeArchive(g.gameDir() + "/" + file, entries, ArchiveLayout::General).ok());
}

// Collects the names in a state dump's "sounds" array, in the dump's order.
std::vector<std::string> soundNames(const Json& state) {
  std::vector<std::string> out;
  for (const auto& v : state["sounds"]) out.push_back(v["name"].get<std::string>());
  return out;
}

TEST(ConfigDialog, MusicBoxStopsTheMusicAndRestartsTheRequestedNumber) {
  Game g;
  addSoundArchive(g, "qz_bgm.tvn", {"M03"});
  // The story requests music 3, which plays M03 from qz_bgm.tvn; with the dialog open, the BGM
  // check box then turns it off and on again.
  auto p = playStory(g, std::string("*music 3\n") + kPage,
                     "until-idle\n"
                     "state before\n"
                     "menu 設定\n"
                     "dialog page 音設定\n"
                     "dialog check 音声出力/BGM off\n"
                     "state off\n"
                     "dialog check 音声出力/BGM on\n"
                     "state on\n"
                     "dialog press 閉じる\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  auto music = [](const Json& s) { return s["music"]; };
  EXPECT_EQ(music(p["before"])["playing"].get<int>(), 3);
  EXPECT_EQ(music(p["off"])["playing"].get<int>(), 0);
  // Turning music off stops playback but keeps the requested number, and 3 starts again once the
  // box is back on.
  EXPECT_EQ(music(p["off"])["requested"].get<int>(), 3);
  EXPECT_EQ(music(p["on"])["playing"].get<int>(), 3);
  EXPECT_EQ(soundNames(p["on"]), std::vector<std::string>{"M03"});
  // The box ended on, and that is what the file keeps.
  EXPECT_EQ(storedInt(g, "BGM_ENA"), 1);
}

TEST(ConfigDialog, WindowColourWaitsForTheCloseAndDefaultRestoresIt) {
  Game g;
  g.addScripts({{"main", std::string("*win_open\n") + kPage}});
  // The file starts with green 40 and alpha 90; R and B are absent and show as 0.
  g.setSettings("[KANOVELLA]\nTXBG_G=40\nTXBG_A=90\n");
  // Four screenshots: before the dialog, after the changes with the dialog open, after the first
  // close, and after Default and a second close.
  const std::string shot0 = g.dir.file("0.png"), shot1 = g.dir.file("1.png"),
                    shot2 = g.dir.file("2.png"), shot3 = g.dir.file("3.png");
  auto p = playDialogs(g, "until-idle\nscreenshot " + shot0 +
                              "\n"
                              "menu 設定\n"
                              "dialog page テキスト設定\n"
                              "state shown\n"
                              "dialog set R 255\n"
                              "dialog set 透過 255\n"
                              "state changed\n"
                              "screenshot " +
                              shot1 +
                              "\n"
                              "dialog press 閉じる\n"
                              "screenshot " +
                              shot2 +
                              "\n"
                              "menu 設定\n"
                              "dialog press Default\n"
                              "state default\n"
                              "dialog press 閉じる\n"
                              "screenshot " +
                              shot3 + "\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  // The sliders read the settings file, the preview box shows their colour.
  EXPECT_EQ(controlOf(p["shown"], "G")["value"].get<int>(), 40);
  EXPECT_EQ(controlOf(p["shown"], "透過")["value"].get<int>(), 90);
  // The preview shows the colour as #RRGGBB without alpha: G 40 is 0x28, giving #002800.
  EXPECT_EQ(controlOf(p["shown"], "プレビュー")["value"].get<std::string>(), "#002800");
  // R at 255 makes the preview #FF2800 while the dialog is still open.
  EXPECT_EQ(controlOf(p["changed"], "プレビュー")["value"].get<std::string>(), "#FF2800");
  EXPECT_EQ(storedInt(g, "TXBG_R"), 0);  // Default came after
  // Nothing on the screen changed while the dialog was open; the close repainted it.
  EXPECT_EQ(test::readBytes(shot0), test::readBytes(shot1));
  // The first close changed the screen, and Default with the second close changed it again.
  EXPECT_NE(test::readBytes(shot1), test::readBytes(shot2));
  EXPECT_NE(test::readBytes(shot2), test::readBytes(shot3));
  for (const char* n : {"R", "G", "B"})
    EXPECT_EQ(controlOf(p["default"], n)["value"].get<int>(), 0);
  // Default puts the colour back to black at alpha 200, both in the dialog and in the file.
  EXPECT_EQ(controlOf(p["default"], "透過")["value"].get<int>(), 200);
  EXPECT_EQ(controlOf(p["default"], "プレビュー")["value"].get<std::string>(), "#000000");
  EXPECT_EQ(storedInt(g, "TXBG_G"), 0);
  EXPECT_EQ(storedInt(g, "TXBG_B"), 0);
  EXPECT_EQ(storedInt(g, "TXBG_A"), 200);
}

// One control changed on its page, and the value the settings file then holds.
struct Written {
  // The caption of the tab the control is on.
  const char* page;
  // The event text after "dialog ": a verb, the control's caption and the new value, with quotes
  // grouping captions that contain spaces.
  const char* line;
  const char* setting;
  int value;
};

TEST(ConfigDialog, EachControlWritesItsSetting) {
  // Each case opens the dialog on its page, changes one control and closes. The expected value is
  // the number the file keeps for the chosen item, such as 3 for オート in RC_MODE.
  const Written cases[] = {
      {"システム設定", "choose スクリーンモード 全画面", "SMode", 1},
      {"システム設定", "choose グラフィック表示 高速", "GMode", 1},
      {"システム設定", "choose 文字表示速度 高速", "Delay", 1},
      {"システム設定", "choose 右クリック割り当て オート", "RC_MODE", 3},
      {"システム設定", "choose ホイール割り当て バックログ", "WHEEL_MODE", 1},
      {"システム設定", "choose \"Ctrl Shift\" \"Ctrl-オート Shift-スキップ\"", "CS_SWAP", 1},
      {"システム設定", "check 未読でスキップ等を止める off", "Seen", 0},
      {"システム設定", "check 選択時にスキップ等を解除 off", "BreakonSelect", 0},
      {"システム設定", "check メモリ使用を節約する on", "MemorySaveMode", 1},
      {"システム設定", "check スキップ時、揺らし等を抑制 on", "EFX_CUT", 1},
      {"音設定", "check 音声出力/ボイス off", "CV1", 0},
      {"音設定", "check 音声出力/効果音 off", "SE_ENA", 0},
      {"音設定", "set ボリューム/BGM -700", "Vol3", -700},
      {"音設定", "set ボイス音量 -300", "Vol1", -300},
      {"音設定", "set その他 -3000", "Vol2", -3000},
      {"音設定", "check 効果音3 off", "SE2", 0},
      {"音設定", "check クリックで音声再生を止めない on", "CV_THROUGH", 1},
      {"テキスト設定", "check 太字 on", "FONTBOLD", 1},
      {"テキスト設定", "choose フォント描画方法 アンチ処理なし", "FONTAA", 1},
      {"テキスト設定", "set フォントサイズ 18", "FONTSIZE", 18},
      {"テキスト設定", "set G 77", "TXBG_G", 77},
  };
  for (const Written& w : cases) {
    SCOPED_TRACE(w.line);
    Game g;
    // The settings file and the engine's Settings are both read only after the close.
    auto p = playStory(g, kPage,
                       std::string("until-idle\nmenu 設定\ndialog page ") + w.page + "\ndialog " +
                           w.line + "\ndialog press 閉じる\n");
    EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    EXPECT_EQ(storedInt(g, w.setting), w.value);
    // After the close the engine uses it, whether at once or from the close.
    EXPECT_EQ(findSettingField(w.setting)->intRef(p.run.engine->settings), w.value);
  }
}

// The player's own settings, kept apart from the game's: each check box writes its line
// of "[torvan]" and the engine uses it at once; opened again, the dialog shows it.
TEST(ConfigDialog, ThePlayersOwnSettingsGoToTheirSectionAndTakeEffectAtOnce) {
  // One of the player's own check boxes: its page, its caption, its key in the file and the
  // Settings member it drives.
  struct Own {
    const char* page;
    const char* caption;
    const char* setting;
    // A pointer to the Settings member, read through e.settings.*field.
    std::int32_t Settings::*field;
    int value = 1;  // what the check box is set to: the other way from the default
  };
  // BacklogShowsOriginal is turned off (value 0); the other three boxes are turned on.
  const Own cases[] = {
      {"システム設定", "ホイールでロールバック", "RollbackWheel", &Settings::rollbackWheel},
      {"テキスト設定", "高コントラスト", "HighContrast", &Settings::highContrast},
      {"テキスト設定", "不透明にする", "OpaqueWindow", &Settings::opaqueWindow},
      {"システム設定", "バックログに原文を表示", "BacklogShowsOriginal",
       &Settings::backlogShowsOriginal, 0},
  };
  for (const Own& c : cases) {
    SCOPED_TRACE(c.setting);
    Game g;
    const std::string open = std::string("menu 設定\ndialog page ") + c.page + "\n";
    // Opens the page, sets the box, dumps state and closes; then opens it again and dumps what it
    // shows.
    auto p = playStory(g, kPage,
                       "until-idle\n" + open + "dialog check " + c.caption +
                           (c.value ? " on" : " off") + "\nstate on\ndialog press 閉じる\n" + open +
                           "state again\n" + "dialog press 閉じる\n");
    EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    const Engine& e = *p.run.engine;
    EXPECT_EQ(e.settings.*c.field, c.value);
    // Reads the player's section with -1 as the fallback, so a missing line fails the check.
    EXPECT_EQ(SettingsStore(g.settingsFile(), kPlayerSettingsSection).readInt(c.setting, -1),
              c.value);
    EXPECT_FALSE(test::stored(g, c.setting)) << "not among the game's settings";
    EXPECT_EQ(controlOf(p["again"], c.caption)["value"].get<bool>(), c.value != 0);
    // High contrast reaches the glyph renderer, and the original-text switch reaches the
    // translation state.
    if (c.field == &Settings::highContrast) {
      EXPECT_TRUE(e.glyphs.highContrast);
    }
    if (c.field == &Settings::backlogShowsOriginal) {
      EXPECT_FALSE(e.translation.backlogShowsOriginal);
    }
  }
}

TEST(ConfigDialog, TextSpeedGraphicsAndScreenModeWaitForTheClose) {
  Game g;
  // Three System page choices are made together, and state "open" is dumped before the close.
  auto p = playStory(g, kPage,
                     "until-idle\n"
                     "menu 設定\n"
                     "dialog page システム設定\n"
                     "dialog choose スクリーンモード 全画面\n"
                     "dialog choose 文字表示速度 高速\n"
                     "dialog choose 右クリック割り当て スキップ\n"
                     "state open\n"
                     "dialog press 閉じる\n"
                     // The switch pauses twice for 100 ms; what comes meanwhile finds
                     // the engine busy.
                     "wait 300\n"
                     "state closed\n"
                     "menu 設定\n"
                     "dialog page システム設定\n"
                     "dialog choose スクリーンモード ウィンドウ\n"
                     "dialog press 閉じる\n"
                     "wait 300\n"
                     "state windowed\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  auto display = [&](const char* s) { return p[s]["display"]; };
  // While the dialog is open the screen stays windowed; full screen and graphics mode 1 arrive
  // only after the close.
  EXPECT_EQ(display("open")["fullScreen"].get<int>(), 0);
  EXPECT_EQ(display("closed")["fullScreen"].get<int>(), 1);
  EXPECT_EQ(display("closed")["mode"].get<int>(), 1);
  EXPECT_EQ(display("windowed")["fullScreen"].get<int>(), 0);
  EXPECT_EQ(display("windowed")["mode"].get<int>(), 0);
  // The second visit returns to windowed; the host reports it and SMode keeps 0.
  EXPECT_FALSE(p.run.host->fullScreen());
  EXPECT_EQ(storedInt(g, "SMode"), 0);
}

TEST(ConfigDialog, OutOfRangeValuesShowClampedAndAreWrittenOnlyWhenChanged) {
  Game g;
  // The file starts with four values beyond what their controls allow.
  auto p = playStory(g, kPage, "RC_MODE=9\nFONTSIZE=40\nVol3=-5000\nTXBG_A=300\n",
                     "until-idle\n"
                     "menu 設定\n"
                     "state shown\n"
                     "dialog press 閉じる\n"
                     "menu 設定\n"
                     "dialog page テキスト設定\n"
                     "dialog set フォントサイズ 30\n"  // shown as 24 already: no change
                     "state same\n"
                     "dialog set フォントサイズ 16\n"
                     "dialog set フォントサイズ 30\n"
                     "dialog page システム設定\n"
                     "dialog choose 右クリック割り当て メニュー\n"
                     "dialog press 閉じる\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  // Each value is shown clamped: font size 40 as 24, volume -5000 as -3000, alpha 300 as 255, and
  // RC_MODE 9 as パニック.
  EXPECT_EQ(controlOf(p["shown"], "右クリック割り当て")["value"].get<std::string>(), "パニック");
  EXPECT_EQ(controlOf(p["shown"], "フォントサイズ")["value"].get<int>(), 24);
  EXPECT_EQ(controlOf(p["shown"], "ボリューム/BGM")["value"].get<int>(), -3000);
  EXPECT_EQ(controlOf(p["shown"], "透過")["value"].get<int>(), 255);
  // Untouched values stay as the file had them; changed ones are written in range.
  EXPECT_EQ(controlOf(p["same"], "フォントサイズ")["value"].get<int>(), 24);
  // Vol3 and TXBG_A were never touched and keep the file's raw values. The font size went to 16,
  // then 30, and was written as 24, and メニュー writes RC_MODE 0.
  EXPECT_EQ(storedInt(g, "Vol3"), -5000);
  EXPECT_EQ(storedInt(g, "TXBG_A"), 300);
  EXPECT_EQ(storedInt(g, "FONTSIZE"), 24);
  EXPECT_EQ(storedInt(g, "RC_MODE"), 0);
}

TEST(ConfigDialog, OpensOnTheScenePageFirstThenOnThePageLastShown) {
  Game g;
  // The first opening shows the scene page; leaving the sound page with Esc makes it the page of
  // the next opening.
  auto p = playStory(g, kPage,
                     "until-idle\n"
                     "menu 設定\n"
                     "state first\n"
                     "dialog page 音設定\n"
                     "dialog key esc\n"
                     "menu 設定\n"
                     "state second\n"
                     "dialog press 閉じる\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  const Json first = dialogOf(p["first"]);
  EXPECT_EQ(first["caption"].get<std::string>(), "設定");
  EXPECT_EQ(first["pages"].size(), 5u);
  EXPECT_EQ(first["page"].get<std::string>(), "シーン設定");
  EXPECT_EQ(dialogOf(p["second"])["page"].get<std::string>(), "音設定");
  // The copyright page names the voice codec and its rights holder.
  bool named = false;
  // Scans every control in the first dump that holds a string, looking for both names in one
  // value.
  for (const auto& c : first["controls"]) {
    if (!c["value"].is_string()) continue;
    const std::string value = c["value"].get<std::string>();
    named |= value.find("Ogg Vorbis") != std::string::npos &&
             value.find("Xiph.Org Foundation") != std::string::npos;
  }
  EXPECT_TRUE(named);
}

TEST(ConfigDialog, ToolStripStopsSkipAndAutoAndHoldsTheStoryUntilTheClose) {
  Game g;
  addSoundArchive(g, "qz_se0.tvn", {"SSE07"});
  // Two pages of text, so auto mode has somewhere to go while the dialog is open.
  auto p = playStory(g, std::string(kPage) + "　次のページ。\n\\\n",
                     "until-idle\n"
                     "key space\n"  // auto on
                     "state before\n"
                     "menu 設定\n"
                     "wait 10000\n"
                     "state open\n"
                     "dialog press 閉じる\n"
                     "state closed\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  const Json open = p["open"];
  // Opening from the tool strip starts SSE07 from qz_se0.tvn and stops auto. busy 1 and the
  // disabled interpreter hold the scenario position through ten seconds, and the close undoes
  // both.
  EXPECT_EQ(open["busy"].get<int>(), 1);
  EXPECT_EQ(open["interpreterEnabled"].get<int>(), 0);
  EXPECT_EQ(open["sys"][26].get<int>(), 0) << "auto stopped";
  EXPECT_EQ(soundNames(open), std::vector<std::string>{"SSE07"});
  EXPECT_EQ(scenarioOf(open)["pc"], scenarioOf(p["before"])["pc"]);
  EXPECT_EQ(p["closed"]["busy"].get<int>(), 0);
  EXPECT_EQ(p["closed"]["interpreterEnabled"].get<int>(), 1);
  EXPECT_TRUE(p["closed"]["dialog"].is_null());
}

TEST(ConfigDialog, FromTheMenuTheStoryWaitsToo) {
  Game g;
  // The same dialog reached through the right-click menu: auto stays on, yet the story still does
  // not move until the close.
  auto p = playStory(g, std::string(kPage) + "　次のページ。\n\\\n",
                     "until-idle\n"
                     "key space\n"  // auto stays on: the menu way does not stop it
                     "state before\n"
                     "click 300 300 right\n"
                     "menu 設定\n"
                     "wait 10000\n"
                     "state open\n"
                     "dialog press 閉じる\n"
                     "wait 10000\n"
                     "state after\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  EXPECT_EQ(p["open"]["busy"].get<int>(), 1);
  EXPECT_NE(p["open"]["sys"][26].get<int>(), 0);
  EXPECT_EQ(scenarioOf(p["open"])["pc"], scenarioOf(p["before"])["pc"]) << "auto released nothing";
  // Ten seconds after the close, auto has moved the story on.
  EXPECT_GT(scenarioOf(p["after"])["pc"].get<int>(), scenarioOf(p["before"])["pc"].get<int>());
}

TEST(ConfigDialog, VoiceButtonPlaysTheSampleVoice) {
  struct Case {
    const char* settings;
    const char* voiceArchive;   // holds "SAMPLECV" when set
    const char* effectArchive;  // holds "SAMPLECV" when set
    const char* heard;          // what starts, "" for nothing
  };
  // With voices on, the sample comes from the voice archive. With CV1=0 the voice archive's sample
  // does not start, but a SAMPLECV in the effects archive does.
  const Case cases[] = {
      {"", "qz_ogg1.tvn", nullptr, "SAMPLECV"},
      {"CV1=0\n", "qz_ogg1.tvn", nullptr, ""},
      {"CV1=0\n", nullptr, "qz_se0.tvn", "SAMPLECV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + (c.effectArchive ? "effect" : "voice"));
    Game g;
    if (c.voiceArchive) addSoundArchive(g, c.voiceArchive, {"SAMPLECV"});
    if (c.effectArchive) addSoundArchive(g, c.effectArchive, {"SAMPLECV"});
    auto p = playStory(g, kPage, c.settings,
                       "until-idle\nstate before\nmenu 設定\ndialog page 音設定\n"
                       "dialog press ボリューム/ボイス\nstate pressed\ndialog press 閉じる\n");
    EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
    std::string heard;
    // Joins the names with commas, so no sound gives "" and a single sound gives just its name.
    for (const std::string& name : soundNames(p["pressed"]))
      heard += (heard.empty() ? "" : ",") + name;
    EXPECT_EQ(heard, c.heard);
  }
}

TEST(ConfigDialog, FontListHoldsTheInstalledJapaneseFaces) {
  Game g;
  auto p = playStory(g, kPage,
                     "until-idle\n"
                     "menu 設定\n"
                     "dialog page テキスト設定\n"
                     "state default\n"
                     "dialog set フォント指定(※) IPA明朝\n"
                     "state chosen\n"
                     "dialog press 閉じる\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  const Json list = controlOf(p["default"], "フォント指定(※)");
  const Json items = list["items"];
  // The check needs the IPA faces installed; where they are missing the test is skipped.
  if (!test::holds(items, "IPA明朝")) GTEST_SKIP() << "the IPA fonts are not installed";
  EXPECT_FALSE(test::holds(items, "DejaVu Sans")) << "no Japanese name and no Japanese";
  // The default face of the settings is not a Linux font: nothing is selected, and a
  // note says which face the text is drawn in instead.
  EXPECT_EQ(list["index"].get<int>(), -1);
  // The note names both the face the settings ask for and the IPA face drawn in its place.
  const Json note = controlOf(p["default"], "使用フォント");
  EXPECT_TRUE(note["visible"].get<bool>());
  const std::string noted = note["value"].get<std::string>();
  EXPECT_NE(noted.find("ＭＳ 明朝"), std::string::npos) << noted;
  EXPECT_NE(noted.find("IPA"), std::string::npos) << noted;
  EXPECT_EQ(controlOf(p["chosen"], "フォント指定(※)")["value"].get<std::string>(), "IPA明朝");
  // Once a listed face is chosen the note is hidden, and the name goes to the file in Shift JIS.
  EXPECT_FALSE(controlOf(p["chosen"], "使用フォント")["visible"].get<bool>());
  EXPECT_EQ(SettingsStore(g.settingsFile(), "KANOVELLA").readString("FontName", ""),
            *utf8ToSjis("IPA明朝"));
}

TEST(ConfigDialog, WithoutJapaneseFontsTheListIsEmptyAndTheFaceStays) {
  Game g;
  g.addScripts({{"main", kPage}});
  g.setSettings("[KANOVELLA]\nFontName=IPA明朝\n");
  // A fontconfig file that names only a cache directory and no font directory.
  test::writeText(g.dir.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                                g.dir.file("fc-cache") +
                                                "</cachedir></fontconfig>\n");
  test::writeText(g.dir.file("events"), "until-idle\nmenu 設定\ndialog page テキスト設定\nstate " +
                                            g.dir.file("fonts.json") + "\ndialog press 閉じる\n");
  // Fontconfig reads its configuration once per process: a player of its own sees none.
  const std::string cmd = "FONTCONFIG_FILE=" + g.dir.file("fonts.conf") + " " +
                          std::string(TORVAN_PLAYER) + " --headless --game " + g.gameDir() +
                          " --save-dir " + g.saveDir() + " --settings " + g.settingsFile() +
                          " --events " + g.dir.file("events") + " 2>/dev/null";
  // The player runs as a separate process with that file in FONTCONFIG_FILE, reads its events from
  // "events" and writes its state to fonts.json; stderr is discarded, and a non-zero exit fails
  // the test.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Json state = test::parseJson(test::readText(g.dir.file("fonts.json")));
  const Json list = controlOf(state, "フォント指定(※)");
  // No face is listed, none is selected, the note is shown, and the stored face name stays as it
  // was.
  EXPECT_TRUE(list["items"].empty());
  EXPECT_EQ(list["index"].get<int>(), -1);
  EXPECT_TRUE(controlOf(state, "使用フォント")["visible"].get<bool>());
  EXPECT_EQ(SettingsStore(g.settingsFile(), "KANOVELLA").readString("FontName", ""),
            *utf8ToSjis("IPA明朝"));
}

TEST(ScenePreferences, SharedWithTheConfigDialogsLastPage) {
  Game g;
  // V201=2 shows as 固定2 for シーン2: scene n reads V(199 + n), and the value is the item's index.
  auto p = playStory(g, std::string("!V201=2\n") + kPage,
                     "until-idle\n"
                     "click 300 300 right\n"
                     "menu シーン設定\n"
                     "state own\n"
                     "dialog choose シーン1 固定1\n"
                     "dialog key esc\n"
                     "menu 設定\n"
                     "state config\n"
                     "dialog choose シーン3 固定2\n"
                     "dialog press 閉じる\n"
                     "click 300 300 right\n"
                     "menu シーン設定\n"
                     "state again\n"
                     "dialog press 閉じる\n");
  EXPECT_EQ(p.run.exitCode, 0) << p.run.stderrText;
  // シーン設定 in the right-click menu opens a dialog of its own kind, "scenes".
  const Json own = dialogOf(p["own"]);
  EXPECT_EQ(own["kind"].get<std::string>(), "scenes");
  EXPECT_EQ(controlOf(p["own"], "シーン2")["value"].get<std::string>(), "固定2");
  EXPECT_EQ(controlOf(p["own"], "シーン1")["items"],
            Json::array({"選択肢を表示", "固定1", "固定2"}));
  // The choice made in the scenes dialog, although it was left with Esc, already shows on the
  // config dialog's scene page.
  EXPECT_EQ(controlOf(p["config"], "シーン1")["value"].get<std::string>(), "固定1");
  EXPECT_EQ(controlOf(p["again"], "シーン3")["value"].get<std::string>(), "固定2");
  // シーン1 固定1 gives V200 = 1, the starting V201 = 2 is kept, and シーン3 固定2 gives V202 = 2.
  const Json val = p["again"]["val"];
  EXPECT_EQ(val[200].get<int>(), 1);
  EXPECT_EQ(val[201].get<int>(), 2);
  EXPECT_EQ(val[202].get<int>(), 2);
}

TEST(ScenePreferences, CaptionsComeFromTheGamesDataScenario) {
  Game g;
  // sys_scene holds a comment line, a scene with two captions, a blank line, and a scene with only
  // one caption.
  g.addScripts({{"main", kPage}, {"sys_scene", "; 場面の好み\n海辺,泳ぐ,帰る\n\n夜道,走る\n"}});
  auto p = playDialogs(g, "until-idle\nclick 300 300 right\nmenu シーン設定\nstate s\n");
  EXPECT_EQ(controlOf(p["s"], "海辺")["items"], Json::array({"選択肢を表示", "泳ぐ", "帰る"}));
  // The caption missing from 夜道 falls back to 固定2, and the third scene, which has no line, keeps
  // its default caption シーン3.
  EXPECT_EQ(controlOf(p["s"], "夜道")["items"], Json::array({"選択肢を表示", "走る", "固定2"}));
  EXPECT_EQ(controlOf(p["s"], "シーン3")["items"].size(), 3u);
  EXPECT_NE(p.run.stderrText.find("sys_scene: line 4: 2 of the 3 captions"), std::string::npos)
      << p.run.stderrText;
}

}  // namespace
}  // namespace torvan
