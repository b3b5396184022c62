// The recollection screen run headless: where the reached scenes stand, the playlist
// edits, a playlist played scene by scene and the way back to the screen and to the
// story, the menu entries of a replayed scene and the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "extras_support.h"
#include "interpreter_support.h"
#include "modes/recollection.h"

namespace torvan {
namespace {

using test::dump;
using test::dumped;
using test::Game;
using test::play;
using test::readBytes;
using test::stateOf;
using test::writeBytes;
using test::writeGlobalFlags;

// Lines: 0 :VAL1_1, 1 *第一章, 2 海辺, 3 崖, 4 森, 5 町, 6 *第二章, 7 夜, 8 :FRE1, 9 朝.
const char* kList =
    ":VAL1_1\n*第一章\n海辺,sea1\n崖,cliff1\n森,forest1\n町,town1\n*第二章\n夜,night1\n"
    ":FRE1\n朝,morning1\n:END\n";

// The player has reached every scene but the forest, and the second chapter's night
// without its heading.
void reach(Game& g) {
  Variables v;
  for (int l : {1, 2, 3, 5, 7}) v.sceneUnlocked.set(std::size_t(l), true);
  writeGlobalFlags(g, v);
}

void playlist(Game& g, std::initializer_list<int> slot0) {
  Playlists p;
  int i = 0;
  for (int l : slot0) p.entries[0][std::size_t(i++)] = l;
  writeBytes(g.saveDir() + "/kaiso.dat", playlistsImage(p));
}

test::Scripts scripts() {
  return {{"main", "!V001=1\n*kaisou\n!V002=7\n=\n"},
          {"sys_flashbak", kList},
          {"k_sea1", "*gra Sg00,0\n!V001=11;F001=1\n=\n*end\n"},
          {"k_cliff1", "!V001=12\n=\n"},
          {"k_town1", "!V001=13\n=\n*exit\n"}};
}

Json recollection(const Json& state) {
  return state["extras"]["recollection"];
}

Json slot0(const Json& state) {
  return recollection(state)["slots"][0]["entries"];
}

std::string current(const Json& state) {
  return test::scenarioOf(state)["current"].get<std::string>();
}

// Scene list position p: column p mod 2, row p div 2.
std::string at(int p) {
  return std::to_string(40 + 200 * (p % 2)) + " " + std::to_string(150 + 12 * (p / 2));
}

TEST(Recollection, LockedEntriesLeaveHolesAndHeadingsStartARow) {
  Game g;
  reach(g);
  auto r = play(g, scripts(), "wait 200\n");
  const Json s = stateOf(r);
  EXPECT_EQ(s["gameMode"].get<int>(), 8);
  // The heading takes positions 0 and 1, the forest leaves a hole at 4, the second
  // heading (locked) still moves to the next even position and takes 6 and 7.
  EXPECT_EQ(recollection(s)["positions"], Json::array({-1, -1, 2, 3, -1, 5, -1, -1, 7}));
  EXPECT_EQ(recollection(s)["slots"][0]["name"].get<std::string>(), "Record Slot 1");
}

TEST(Recollection, EditsTheSlotByClicksButtonsAndDrags) {
  Game g;
  reach(g);
  auto r = play(g, scripts(),
                "wait 200\n"
                "click " +
                    at(2) +
                    "\n"  // choose the shore
                    "click " +
                    at(2) +
                    "\n"  // again: added
                    "click " +
                    at(3) +
                    "\n"               // choose the cliff
                    "click 290 530\n"  // button 5: added
                    "click " +
                    at(4) + "\n"  // a hole while one is chosen: added again
                    + dump(g, "s1.json") +
                    "click 550 101\n"  // the third entry
                    "click 660 560\n"  // button 4: removed
                    + dump(g, "s2.json") +
                    // The town dragged onto the first row goes before what stands there.
                    "press " + at(5) +
                    "\nmove 300 200\nmove 550 72\nrelease 550 72\n"
                    // The shore, now second, dragged out of the box is taken off the list.
                    "press 550 86\nmove 400 300\nrelease 400 300\n"
                    // A press and release in place only chooses the entry.
                    "press 550 72\nrelease 550 72\n");
  EXPECT_EQ(slot0(dumped(g, "s1.json")), Json::array({2, 3, 3}));
  const Json s2 = dumped(g, "s2.json");
  EXPECT_EQ(slot0(s2), Json::array({2, 3}));
  // The removed row is empty now: the choice moves up to the entry above it.
  EXPECT_EQ(recollection(s2)["selectedEntry"].get<int>(), 2);
  const Json s = stateOf(r);
  EXPECT_EQ(slot0(s), Json::array({5, 3}));
  EXPECT_EQ(recollection(s)["selectedEntry"].get<int>(), 1);
}

TEST(Recollection, PlaysTheSlotSceneBySceneAndComesBackWithTheStoryAsItWas) {
  Game g;
  reach(g);
  playlist(g, {2, 3, 5});
  auto r = play(g, scripts(),
                "wait 200\n"
                "click 740 560\n"  // button 2: play the slot
                "wait 200\n" +
                    dump(g, "shore.json") + "click 400 300\nwait 200\n" + dump(g, "cliff.json") +
                    // The cliff has no "end": running off its end goes on to the next scene.
                    "click 400 300\nwait 200\n" + dump(g, "town.json") +
                    // The town ends with "exit": the last scene, back to the screen.
                    "click 400 300\nwait 200\n" + dump(g, "back.json") +
                    "click 700 10\nwait 200\n");  // button 1: leave
  const Json shore = dumped(g, "shore.json");
  EXPECT_EQ(shore["gameMode"].get<int>(), 0);
  EXPECT_EQ(shore["extras"]["origin"].get<int>(), 2);
  EXPECT_EQ(current(shore), "k_SEA1");
  EXPECT_EQ(shore["val"][1].get<int>(), 11);
  EXPECT_TRUE(shore["extras"]["sceneSkipShown"].get<bool>());
  EXPECT_TRUE(shore["extras"]["endReplayShown"].get<bool>());

  const Json cliff = dumped(g, "cliff.json");
  EXPECT_EQ(current(cliff), "k_CLIFF1");
  // Every scene starts from the story's state, not from what the last one left.
  EXPECT_EQ(cliff["flg"], Json::array());
  EXPECT_EQ(current(dumped(g, "town.json")), "k_TOWN1");
  EXPECT_FALSE(dumped(g, "town.json")["extras"]["sceneSkipShown"].get<bool>());

  const Json back = dumped(g, "back.json");
  EXPECT_EQ(back["gameMode"].get<int>(), 8);
  EXPECT_EQ(back["extras"]["origin"].get<int>(), 0);
  EXPECT_FALSE(back["extras"]["endReplayShown"].get<bool>());
  EXPECT_EQ(back["val"][1].get<int>(), 1);
  EXPECT_EQ(back["music"]["requested"].get<int>(), 10);

  // Leaving the screen: the script that ran "kaisou" goes on, and the playlists are on
  // disk.
  const Json s = stateOf(r);
  EXPECT_EQ(s["gameMode"].get<int>(), 0);
  EXPECT_EQ(s["val"][2].get<int>(), 7);
  EXPECT_EQ(current(s), "main");
  Playlists onDisk;
  readPlaylists(readBytes(g.saveDir() + "/kaiso.dat"), onDisk);
  EXPECT_EQ(onDisk.entries[0][2], 5);
}

TEST(Recollection, MenuEntriesSkipToTheNextSceneOrEndTheReplay) {
  Game g;
  reach(g);
  playlist(g, {2, 3});
  auto r = play(g, scripts(),
                "wait 200\nclick 740 560\nwait 200\n"
                "menu 終了\nmenu シーンスキップ\nwait 200\n" +
                    dump(g, "skipped.json") + "menu 終了\nmenu 回想モード終了\nwait 200\n" +
                    dump(g, "ended.json") +
                    // An empty slot plays nothing.
                    "click 546 477\nclick 740 560\nwait 200\n");
  EXPECT_EQ(current(dumped(g, "skipped.json")), "k_CLIFF1");
  const Json ended = dumped(g, "ended.json");
  EXPECT_EQ(ended["gameMode"].get<int>(), 8);
  EXPECT_EQ(current(ended), "main");
  const Json s = stateOf(r);
  EXPECT_EQ(s["gameMode"].get<int>(), 8);
  EXPECT_EQ(recollection(s)["slot"].get<int>(), 1);
}

TEST(Recollection, TheTitleFromAReplayedSceneClosesTheScreenAndItsPictures) {
  Game g;
  reach(g);
  playlist(g, {2});
  Surface face;
  face.resize(64, 48);
  const std::vector<ArchiveSource> pictures{{"ss_kaiso", *encodePicture(face)}};
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", pictures, ArchiveLayout::General));
  test::Scripts s = scripts();
  s.push_back({"STITLE", "!V003=5\n*sleep 0\n"});
  auto r = play(g, s,
                "wait 200\nclick 740 560\nwait 200\n" + dump(g, "replay.json") +
                    "menu 終了\nmenu タイトルへ戻る\nmove 320 200\nclick 320 200\nwait 500\n");
  EXPECT_EQ(dumped(g, "replay.json")["extras"]["origin"].get<int>(), 2);
  const Engine& e = *r.engine;
  EXPECT_EQ(e.vars.val[3], 5);
  EXPECT_EQ(e.run.origin, 0);
  // The screen is not coming back, so nothing of it is kept until it next opens.
  EXPECT_FALSE(e.extras.recollection.open);
  EXPECT_TRUE(e.extras.recollection.face.pixels.empty());
}

TEST(Recollection, RightPressPreviewsTheScenesPictures) {
  Game g;
  reach(g);
  auto r = play(g, scripts(),
                "wait 200\nclick " + at(2) + " right\nwait 300\n" + dump(g, "shore.json") +
                    "click " + at(3) + " right\nwait 300\n");
  const Json shore = dumped(g, "shore.json");
  EXPECT_EQ(recollection(shore)["previewLines"].get<int>(), 0);  // its one line was shown
  EXPECT_TRUE(recollection(shore)["previewShown"].get<bool>());
  // The cliff has no picture lines: no preview.
  EXPECT_FALSE(recollection(stateOf(r))["previewShown"].get<bool>());
  // The preview is a scaled picture of its own scene; the story's scene is untouched.
  EXPECT_EQ(r.engine->surfaces.layers.backgroundName, "");
}

TEST(Recollection, NamesASlotThroughItsDialog) {
  Game g;
  reach(g);
  const std::string ascii37(37, 'a');
  auto r = play(g, scripts(),
                "wait 200\nclick 500 560\ndialog set 名前 " + ascii37 + "\ndialog press OK\n" +
                    dump(g, "ascii.json") +
                    // Cut at a character boundary: 1 + 17 full-width characters.
                    "click 500 560\ndialog set 名前 aあいうえおかきくけこさしすせそたちつて\n"
                    "dialog press OK\n" +
                    dump(g, "wide.json") +
                    "click 500 560\ndialog set 名前 消える名前\ndialog press キャンセル\n");
  auto name = [](const Json& s) { return recollection(s)["slots"][0]["name"].get<std::string>(); };
  EXPECT_EQ(name(dumped(g, "ascii.json")), std::string(36, 'a'));
  EXPECT_EQ(name(dumped(g, "wide.json")), "aあいうえおかきくけこさしすせそたち");
  EXPECT_EQ(name(stateOf(r)), "aあいうえおかきくけこさしすせそたち");
  Playlists onDisk;
  readPlaylists(readBytes(g.saveDir() + "/kaiso.dat"), onDisk);
  EXPECT_EQ(fieldString(onDisk.names[0]).size(), 35u);
}

TEST(Recollection, PlaylistEditRules) {
  std::array<std::int32_t, 50> list{};
  for (int i = 0; i < kPlaylistRowsShown; ++i) list[std::size_t(i)] = 100 + i;
  // Full as far as the box shows: the add button does nothing ...
  EXPECT_FALSE(appendToPlaylist(list, 7, kPlaylistRowsShown));
  // ... while the click-again path fills on to the 30th entry, and no further.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(appendToPlaylist(list, 7, 30));
  EXPECT_FALSE(appendToPlaylist(list, 7, 30));
  EXPECT_EQ(list[29], 7);
  EXPECT_EQ(list[30], 0);

  // A drop on an occupied row makes room; the 26th entry falls off, the hidden ones
  // past it stay.
  insertIntoPlaylist(list, 1, 9);
  EXPECT_EQ(list[1], 9);
  EXPECT_EQ(list[2], 101);
  EXPECT_EQ(list[25], 124);
  EXPECT_EQ(list[26], 7);

  // A drop on an empty row goes to the first empty one.
  std::array<std::int32_t, 50> short_{};
  short_[0] = 4;
  insertIntoPlaylist(short_, 10, 6);
  EXPECT_EQ(short_[1], 6);
  removeFromPlaylist(short_, 0, 25);
  EXPECT_EQ(short_[0], 6);
  EXPECT_EQ(short_[1], 0);
}

}  // namespace
}  // namespace torvan
