// The data scenarios of the extra screens read on their own: the recollection list of
// "sys_flashbak" and its unlock rule, the blocks of "view" and the picture numbering of
// "VIEW_1", and the trees of "seltree"; each with the lines it cannot use.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "base/sjis.h"
#include "modes/gallery_viewer.h"
#include "modes/recollection_list.h"
#include "modes/tree_data.h"
#include "modes/view_data.h"
#include "script/variables.h"
#include "test_support.h"

namespace torvan {
namespace {

// UTF-8 source, "\n" between lines, as the 0-separated Shift-JIS a data scenario holds.
Bytes dataOf(const std::string& utf8) {
  auto sjis = utf8ToSjis(utf8);
  EXPECT_TRUE(sjis.ok());
  Bytes out;
  for (char c : *sjis) out.push_back(c == '\n' ? 0 : static_cast<std::uint8_t>(c));
  return out;
}

using test::sjis;

bool anyFaultMentions(const std::vector<std::string>& faults, const std::string& what) {
  for (const std::string& f : faults)
    if (f.find(what) != std::string::npos) return true;
  return false;
}

TEST(RecollectionList, KeepsEveryLineInPlaceAndUpperCasesOnlySingleByteLetters) {
  // "ソ" is 0x83 0x5C and "ャ" 0x83 0x83; "ａ" (0x82 0x81) has a second byte that an
  // ASCII upper-casing would turn into something else.
  const auto read = readRecollectionList(
      dataOf(":val1_1\n\n*first days\nソャａ morning,s01\nno scenario here\n"
             "long,abcdefghijklmnopqrstuvwxyz01\n:fre1\nevening,s02\n:end\nafter,s03\n"));
  const RecollectionList& l = read.list;
  ASSERT_EQ(l.size(), 7);
  EXPECT_EQ(l.display[0], ":VAL1_1");
  EXPECT_EQ(l.display[1], "*FIRST DAYS");
  EXPECT_EQ(l.display[2], sjis("ソャａ MORNING"));
  EXPECT_EQ(l.scenario[2], "S01");
  // A scene line that cannot be played keeps its number, so the stored unlock flags and
  // playlists still point at the right lines.
  EXPECT_FALSE(l.isScene(3));
  EXPECT_FALSE(l.isScene(4));
  EXPECT_TRUE(l.isScene(6));
  EXPECT_EQ(l.findLabel(":fre1"), 5);
  EXPECT_EQ(l.findLabel(":SQU1"), -1);
  EXPECT_EQ(l.linesOf("after"), nullptr);  // past ":END"
  EXPECT_TRUE(anyFaultMentions(read.faults, "line 5: a scene without"));
  EXPECT_TRUE(anyFaultMentions(read.faults, "line 6: scenario name longer"));

  EXPECT_TRUE(
      anyFaultMentions(readRecollectionList(dataOf(":A\nx,y\n")).faults, "no line \":END\""));
  std::string many;
  for (int i = 0; i < 2100; ++i) many += "scene,s" + std::to_string(i) + "\n";
  const auto big = readRecollectionList(dataOf(many));
  EXPECT_EQ(big.list.size(), 2000);
  EXPECT_TRUE(anyFaultMentions(big.faults, "line 2001: more than 2000"));
}

TEST(RecollectionList, LoadingAScenarioUnlocksItsScenesAndTheirHeadings) {
  const auto read = readRecollectionList(
      dataOf(":VAL1_1\n*group\nfirst,s01\nsecond,s02\n:FRE1\nagain,s01\nalone,s03\n:END\n"));
  const RecollectionList& l = read.list;
  ASSERT_TRUE(read.faults.empty());
  FlagBank<256> flags;
  // The heading is locked until one of its scenes is loaded, and stays unlocked.
  EXPECT_TRUE(unlockRecollection(l, "s02", flags));
  EXPECT_TRUE(flags.get(3) && flags.get(1));
  EXPECT_FALSE(flags.get(2));
  // A scene listed twice unlocks both places; a category without headings lends none.
  EXPECT_TRUE(unlockRecollection(l, "S01", flags));
  EXPECT_TRUE(flags.get(2) && flags.get(5));
  EXPECT_TRUE(unlockRecollection(l, "s03", flags));
  EXPECT_TRUE(flags.get(6));
  for (int i : {0, 4}) EXPECT_FALSE(flags.get(i)) << i;
  EXPECT_FALSE(unlockRecollection(l, "s03", flags));  // nothing new
  EXPECT_FALSE(unlockRecollection(l, "main", flags));
}

const char* kView =
    ":OTHER\nTYPE:3\n}\n"
    ":view_1\n"
    "type:0\nGRA:p1a,p1b,p1c\nPLATE:plate\nSET:3\nTHM_SIZE:100,75\n"
    "NEXT:700,550,780,590\n{\nEXIT:10,550,90,590\n1:20,30\n2:140,30\n}\n"
    "1:a001,a002\n3:a003\n}\n"
    "GRA:p2a,p2b,p2c\n1:a004\n99:a005\n}\n"
    "1:a006\n"
    ":NEXTBLOCK\n2:a007\n";

TEST(ViewData, ReadsTheHeaderAndEachPageBlock) {
  const auto read = readViewBlock(dataOf(kView), "View_1");
  const ViewBlock& b = read.block;
  ASSERT_TRUE(b.found);
  EXPECT_EQ(b.type, kPictureGallery);
  EXPECT_EQ(b.plate, "PLATE");
  EXPECT_EQ(b.thumbWidth, 100);
  EXPECT_EQ(b.thumbHeight, 75);
  EXPECT_TRUE(b.next.contains(700, 550));
  EXPECT_FALSE(b.next.contains(780, 550));
  EXPECT_FALSE(b.prev.contains(-1, -1));  // not given: never hit
  EXPECT_EQ(b.slotX[1], 140);
  // Slot 3 is listed on a page but has no corner in the header.
  EXPECT_EQ(b.slotX[2], 0);
  EXPECT_EQ(b.slotY[2], 0);
  ASSERT_EQ(b.pages.size(), 3u);
  EXPECT_EQ(b.pages[0].pictures[0], "P1A");
  EXPECT_EQ(b.pages[1].pictures[2], "P2C");
  EXPECT_EQ(b.pages[2].pictures[1], "P1B");  // no GRA of its own: the header's
  EXPECT_EQ(b.pages[0].thumbs[0].pictures, (std::vector<std::string>{"A001", "A002"}));
  EXPECT_TRUE(b.pages[0].thumbs[2].listed);
  EXPECT_FALSE(b.pages[0].thumbs[1].listed);
  // The third page's block is cut short by the next label.
  EXPECT_EQ(b.pages[2].thumbs[0].pictures, (std::vector<std::string>{"A006"}));
  EXPECT_FALSE(b.pages[2].thumbs[1].listed);
  // A slot's pictures are numbered where the block's count over its slot lines stands.
  EXPECT_EQ(b.pages[0].thumbs[0].firstNumber, 0);
  EXPECT_EQ(b.pages[2].thumbs[0].firstNumber, 5);
  // Slot 99 is no slot, but its picture still takes its place in the numbering.
  EXPECT_TRUE(anyFaultMentions(read.faults, "slot 99"));
  const auto list = galleryPictureList(b);
  EXPECT_EQ(list, (std::vector<std::string>{"A001", "A002", "A003", "A004", "A005", "A006"}));
  EXPECT_EQ(pictureSeenIndex(list, "a004"), 3);
  EXPECT_EQ(pictureSeenIndex(list, "A007"), -1);
  EXPECT_FALSE(readViewBlock(dataOf(kView), "VIEW").block.found);
}

TEST(ViewData, SlotsOfEachTypeAndTheFortyOneLineLimit) {
  std::string pageLines;
  for (int k = 1; k <= 40; ++k)
    pageLines += std::to_string(k) + ":1" + std::to_string(k) + ",K_S,T\n";
  const auto scenes = readViewBlock(
      dataOf(":S\nTYPE:1\nSET:2\n}\nGRA:g1,g2,g3\n" + pageLines + "1:5,over,flow\n2:2000,x,y\n}\n"),
      "S");
  ASSERT_EQ(scenes.block.pages.size(), 2u);
  const ViewSlot& s = scenes.block.pages[0].thumbs[39];
  EXPECT_EQ(s.flag, 140);
  EXPECT_EQ(s.scenario, "K_S");
  EXPECT_EQ(s.title, "T");
  // After 41 lines the first page's block ends: its last line opens the second page.
  EXPECT_EQ(scenes.block.pages[1].thumbs[0].scenario, "OVER");
  EXPECT_EQ(scenes.block.pages[1].thumbs[1].flag, -1);
  EXPECT_TRUE(anyFaultMentions(scenes.faults, "E2000"));

  const auto songs = readViewBlock(dataOf(":M\nTYPE:2\n}\n1:first song\n"), "M");
  EXPECT_EQ(songs.block.pages.size(), 1u);
  EXPECT_TRUE(anyFaultMentions(songs.faults, "SET 0 is not"));
  EXPECT_EQ(songs.block.pages[0].thumbs[0].title, "FIRST SONG");

  const auto bad = readViewBlock(dataOf(":B\nTYPE:7\nSET:100000\nno colon\n}\n"), "B");
  EXPECT_EQ(bad.block.type, kPictureGallery);
  EXPECT_EQ(bad.block.pages.size(), std::size_t(kMaxViewPages));
  EXPECT_TRUE(anyFaultMentions(bad.faults, "line 4: no \":\""));
}

// The demo's scene gallery: the hovered scene's title must not be written over another
// scene's thumbnail.
TEST(ViewData, TheDemoScenesStandClearOfTheTitleStrip) {
  const auto read = readViewBlock(
      dataOf(test::readText(std::string(TORVAN_DEMO_SOURCE) + "/scripts/view.txt")), "SCENES");
  ASSERT_TRUE(read.block.found);
  EXPECT_TRUE(read.faults.empty());
  const ViewBlock& b = read.block;
  const Rect t = kSceneTitleStrip;
  int listed = 0;
  for (int k = 1; k <= kViewSlots; ++k) {
    if (!b.pages[0].thumbs[std::size_t(k - 1)].listed) continue;
    ++listed;
    const int x = b.slotX[std::size_t(k - 1)], y = b.slotY[std::size_t(k - 1)];
    const bool apart =
        x + b.thumbWidth <= t.x || x >= t.x + t.w || y + b.thumbHeight <= t.y || y >= t.y + t.h;
    EXPECT_TRUE(apart) << "slot " << k << " at " << x << "," << y;
  }
  EXPECT_EQ(listed, 3);
}

TEST(SelectionTrees, ReadsDepthsFlagsAndTargetsTreeByTree) {
  const auto read = readSelectionTrees(dataOf(
      "Routes,0,\n Sea,1,\n  Shore,2,sea:SHORE\n\n  Cliff,3,cliff\n Town,4x,\n"
      "            Deep,5,deep\nEND\nSecond,0,\n Only,10000,x\nEND\nALLEND\nThird,0,\nEND\n"));
  const SelectionTrees& t = read.trees;
  ASSERT_EQ(t.count, 2);
  const auto& first = t.trees[0];
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(first[0].text, "Routes");
  EXPECT_EQ(first[2].depth, 2);
  EXPECT_EQ(first[2].flag, 2);
  EXPECT_EQ(first[2].target, "sea:SHORE");
  EXPECT_TRUE(first[1].target.empty());
  EXPECT_EQ(first[4].flag, -1);  // "4x" is no flag number
  EXPECT_EQ(first[5].depth, 9);  // twelve blanks count as nine
  EXPECT_EQ(first[5].text, "Deep");
  EXPECT_EQ(t.trees[1][1].flag, -1);
  EXPECT_TRUE(anyFaultMentions(read.faults, "line 6: T flag \"4x\""));
  EXPECT_TRUE(anyFaultMentions(read.faults, "line 10: T flag \"10000\""));

  std::string lines = "Big,0,\n";
  for (int i = 0; i < 600; ++i) lines += " b,1,x\n";
  lines += "END\n";
  for (int i = 0; i < 8; ++i) lines += "T" + std::to_string(i) + ",0,\nEND\n";
  const auto big = readSelectionTrees(dataOf(lines));
  EXPECT_EQ(big.trees.trees[0].size(), kMaxTreeLines);
  EXPECT_EQ(big.trees.count, kMaxTrees);
  EXPECT_EQ(big.trees.trees[1][0].text, "T0");
  EXPECT_TRUE(anyFaultMentions(big.faults, "more than 500 lines"));
  EXPECT_TRUE(anyFaultMentions(big.faults, "more than 7 trees"));
}

}  // namespace
}  // namespace torvan
