// Save slots: the layout to the byte, saving and loading back through the engine, the
// header and comment rules, the resume position, slots written by another program, and
// files that must be refused without touching the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "archive/archive_writer.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "interpreter_support.h"
#include "save/slot_file.h"
#include "save/slots.h"

namespace torvan {
namespace {

using test::Game;
using test::pageRow;
using test::play;
using test::stateOf;

// Converts a UTF-8 test literal to Shift JIS and dereferences the result unchecked, so every
// literal passed in must be convertible.
std::string sjis(std::string_view utf8) {
  return *utf8ToSjis(utf8);
}

// Writes a General-layout sound archive whose entries each hold a single byte under the given
// names, so a cue of that name can start. The ASSERT inside returns only from this helper, not
// from the calling test.
void addSoundArchive(Game& g, const std::string& file, const std::vector<std::string>& names) {
  std::vector<ArchiveSource> entries;
  for (const auto& n : names) entries.push_back({n, Bytes{'x'}});
  ASSERT_TRUE(writeArchive(g.gameDir() + "/" + file, entries, ArchiveLayout::General).ok());
}

// Scans the sounds the engine recorded as started and reports whether any has this exact name; the
// caller clears the list before the step it checks.
bool started(const Engine& e, const std::string& name) {
  for (const SoundStart& s : e.sound.started)
    if (s.name == name) return true;
  return false;
}

TEST(slotLayout, FieldsFollowEachOtherToTheLastByte) {
  const std::vector<SlotField> fields = slotLayout();
  // `at` is where the next field must begin, so a gap or an overlap between neighbouring fields
  // fails on the field's own name.
  std::size_t at = 0;
  for (const SlotField& f : fields) {
    EXPECT_EQ(f.offset, at) << f.name;
    at = f.offset + f.size;
  }
  // The last field must end exactly at the file size. The thumbnail at 87378 holds 160 × 120 × 3 =
  // 57600 bytes and ends at 144978, which matches the damaged-file case where 144979 bytes is
  // refused.
  EXPECT_EQ(at, kSlotFileBytes);
  const std::pair<const char*, std::size_t> documented[] = {{"FLG", 128},
                                                            {"VAL", 1280},
                                                            {"read marks", 6080},
                                                            {"resume record", 17570},
                                                            {"text log", 17826},
                                                            {"call frame names", 33874},
                                                            {"speaker", 34414},
                                                            {"string variables", 34898},
                                                            {"text grid", 35538},
                                                            {"page history pages", 39538},
                                                            {"page history S150", 87298},
                                                            {"thumbnail", 87378}};
  // Each documented name must exist in the layout (`found`) and sit at its offset. A renamed field
  // fails as missing rather than passing silently.
  for (auto [name, offset] : documented) {
    bool found = false;
    for (const SlotField& f : fields)
      if (std::string_view(f.name) == name) {
        found = true;
        EXPECT_EQ(f.offset, offset) << name;
      }
    EXPECT_TRUE(found) << name;
  }
}

// A slot file built by hand from the documented offsets, as another program that keeps
// the layout writes it, loads into the engine's fields.
TEST(SlotLoad, SlotOfAnIndependentWriterRestoresTheEngine) {
  Game g;
  // Label RESUME sits after the first page, so a load that resumes there runs `!V009=V009+1` once
  // when the page is released.
  const std::string story = "*gra S800 0\n>A\nfirst\n\\\n:RESUME\n!V009=V009+1\nafter\n\\\n";
  auto r = play(g, {{"main", story}, {"other", "x\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  // Must be past the start of the scenario, since resuming at 0 would be indistinguishable from a
  // fresh start.
  const std::int32_t resumeAt = FindLabel(e.script, "RESUME");
  ASSERT_GT(resumeAt, 0);

  // Starts from an all-zero buffer of the exact slot size, so every field not written below reads
  // as zero or empty.
  Bytes f(kSlotFileBytes, 0);
  auto put = [&](std::size_t at, std::string_view text) {
    std::memcpy(f.data() + at, text.data(), text.size());
  };
  // Resume-record word w lives at 17570 + 4w. The record's 64 words end at 17570 + 256 = 17826,
  // where the text log begins.
  auto word = [&](int w, std::int32_t v) { storeI32(&f[17570 + 4 * std::size_t(w)], v); };
  put(0, "2024/05/06 07:08:09  ");
  // Byte 1 of the flag area, bit 2: 1 × 8 + 2 = 10.
  f[128 + 1] = 0x04;                  // F010
  storeI32(&f[1280 + 4 * 7], -1234);  // V007
  storeI32(&f[5280 + 4 * 42], 42);    // S042
  storeI32(&f[5280 + 4 * 5], 0);      // no music
  // Byte 12 of the read marks, bit 0: 12 × 8 = 96. Likewise 0x80 in byte 1249 below is bit 7, so
  // 1249 × 8 + 7 = 9999.
  f[6080 + 12] = 0x01;                // read mark 96
  f[16320 + 1249] = 0x80;             // T9999
  word(0, 1);                         // one call frame
  word(1, 17);                        // its return offset
  word(10, 1);                        // window shown
  word(12, 1);                        // character delay
  word(13, 1);                        // page wait
  // Words 17, 18 and 20 come back as the page's column 5, row 2 and colour 3 in the assertions
  // below.
  word(17, 5);
  word(18, 2);
  word(20, 3);
  word(21, 2);  // two log lines
  // The write position is two 70-byte log lines in, matching the two lines counted in word 21.
  word(22, 2 * 70);
  word(23, 1);
  word(24, 1);
  // Resume position: the load sets the program counter to it and checks it against the size of the
  // loaded scenario.
  word(26, resumeAt);
  word(30, 3);  // page history counter
  put(17826, sjis("ログの一行目"));
  put(17826 + 70, "@V001");
  put(31826, "after");
  put(33874, "main");  // frame 0's scenario
  put(34144, "main");  // current
  put(34174, "main");  // loaded: reloaded by the load
  // The load rebuilds the scene from this background name, which the green check on pixel (400,
  // 300) below confirms.
  put(34204, "S0g0");  // a green background
  put(34354, "LOOPX");
  put(34384, "V0007");
  put(34414, sjis("話し手"));
  // String variables take 32 bytes each: entry 2 is string 2, and entry 9 at 34898 + 288 is read
  // back as the chapter title.
  put(34898 + 2 * 32, "two");
  put(34898 + 9 * 32, sjis("第二章　海へ向かう日々のこと"));
  // The text grid is addressed as 100 bytes per row, so this is row 2, column 5. The colour grid
  // starts 2000 bytes later at 37538 with the same stride.
  put(35538 + 100 * 2 + 5, sjis("頁"));
  f[37538 + 100 * 2 + 5] = 3;
  // History pages are 2000 bytes apiece, so this is the first bytes of history page 2. The picture
  // lists at 79618 take 128 bytes per entry.
  put(39538 + 2 * 2000, sjis("履歴"));
  put(79618 + 2 * 128, "A001,B001");
  test::writeBytes(slotPath(e, 12), f);

  // A quiet load of slot 12; every field set above is then checked on the engine.
  ASSERT_TRUE(LoadSlot(e, 12, true));
  EXPECT_TRUE(e.vars.flg.get(10));
  EXPECT_EQ(e.vars.val[7], -1234);
  EXPECT_EQ(e.vars.sys[42], 42);
  EXPECT_TRUE(e.vars.readMarks.get(96));
  EXPECT_TRUE(e.vars.t.get(9999));
  EXPECT_EQ(e.script.depth, 1);
  EXPECT_EQ(e.script.stack[0].offset, 17);
  EXPECT_EQ(fieldString(e.script.stack[0].name), "main");
  EXPECT_TRUE(e.page.windowShown);
  EXPECT_EQ(e.run.waitMode, 1);
  EXPECT_EQ(e.page.column, 5);
  EXPECT_EQ(e.page.row, 2);
  EXPECT_EQ(e.page.colour, 3);
  EXPECT_EQ(e.log.count, 2);
  EXPECT_EQ(e.log.line(0), sjis("ログの一行目"));
  EXPECT_EQ(e.log.line(1), "@V001");
  EXPECT_EQ(e.script.pc, resumeAt);
  EXPECT_EQ(fieldString(e.script.loadedName), "main");
  EXPECT_EQ(e.surfaces.layers.backgroundName, "S0g0");
  EXPECT_EQ(e.surfaces.scene.row(300)[400 * 3 + 1], 255);  // the scene rebuilt green
  EXPECT_EQ(e.sound.lastVoice, "V0007");
  EXPECT_EQ(fieldString(e.page.speaker), sjis("話し手"));
  EXPECT_EQ(e.vars.string(2), "two");
  EXPECT_EQ(fieldString(e.page.chapterTitle), sjis("第二章　海へ向かう日々のこと"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&e.page.grid[2][5]), 2), sjis("頁"));
  EXPECT_EQ(e.page.colours[2][5], 3);
  EXPECT_EQ(e.history.counter, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&e.history.pages[2][0][0]), 4), sjis("履歴"));
  EXPECT_EQ(fieldString(e.history.pictures[2]), "A001,B001");
  EXPECT_EQ(e.run.skipState, 0);
  EXPECT_EQ(e.vars.sys[26], 0);
  // The story goes on from the saved line once the page is released.
  e.mouseDown({400, 300}, MouseButton::Left);
  for (int i = 0; i < 20; ++i) e.idlePass();
  EXPECT_EQ(e.vars.val[9], 1);
}

TEST(SlotSave, RoundTripKeepsTheGameAndTheFileHasItsSize) {
  Game g;
  addSoundArchive(g, "qz_se2.tvn", {"SURF"});
  const std::string story =
      "*title 第一章\n*gra S080 0\n*music 2\n*seloop SURF\n!V001=5;F003=1;T0042=1;E002=1\n"
      "*mark 7\n>語り手\n最初の頁。\n\\\n二頁目の文。\n\\\n!V001=99\n最後\n\\\n";
  // The click and second until-idle move the story to its second page before the snapshot, so the
  // save holds a mid-story position.
  auto r = play(g, {{"main", story}}, "until-idle\nclick 400 300\nuntil-idle\n");
  Engine& e = *r.engine;
  const Json before = stateOf(r);
  ASSERT_TRUE(SaveSlot(e, 4, true));
  EXPECT_EQ(std::filesystem::file_size(slotPath(e, 4)), kSlotFileBytes);
  // Play on, then come back.
  e.mouseDown({400, 300}, MouseButton::Left);
  for (int i = 0; i < 30; ++i) e.idlePass();
  ASSERT_EQ(e.vars.val[1], 99);
  ASSERT_TRUE(LoadSlot(e, 4, true));
  const Json after = stateOf(r);
  // Only these keys are compared whole; volatile parts of the state, such as messages, are left
  // out.
  for (const char* key : {"val", "flg", "t", "page", "strings", "log", "chapterTitle"})
    EXPECT_EQ(after[key], before[key]) << key;
  EXPECT_EQ(after["scenario"]["pc"], before["scenario"]["pc"]);
  EXPECT_EQ(after["music"]["playing"].get<int>(), 2);
  EXPECT_EQ(after["loopSe"].get<std::string>(), "SURF");
  EXPECT_EQ(after["waitMode"].get<int>(), 1);
}

TEST(SlotSave, HeaderDescriptionCommentAndLastSaveSlot) {
  Game g;
  auto r = play(g, {{"main", "x\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  // The date stamp followed by its two blanks is 21 characters. With no chapter title, nothing
  // else follows in the 96-byte description.
  const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}  )");

  ASSERT_TRUE(SaveSlot(e, 60, true));
  auto h = ReadSlotHeader(e, 60);
  ASSERT_TRUE(h);
  EXPECT_EQ(strnlen(h->bytes.data(), 96), 21u);  // nothing after the two blanks
  EXPECT_TRUE(std::regex_match(std::string(h->bytes.data(), 21), stamp));
  // `detail` starts at byte 20, the second blank, so an untitled save yields just " ".
  EXPECT_EQ(h->detail(), " ");
  EXPECT_EQ(e.settings.lastSaveSlot, 60);
  EXPECT_NE(test::readText(g.settingsFile()).find("LastSaveSlot=60"), std::string::npos);

  // A 63-character title makes 21 + 63 = 84 description bytes, leaving bytes 84 to 95 zero,
  // including the last two checked below.
  const std::string title(63, 'T');
  setField(e.page.chapterTitle, title);
  ASSERT_TRUE(SaveSlot(e, 61, true));
  h = ReadSlotHeader(e, 61);
  ASSERT_TRUE(h);
  EXPECT_EQ(strnlen(h->bytes.data(), 96), 84u);
  EXPECT_EQ(h->detail(), " " + title);
  EXPECT_EQ(h->bytes[94], 0);
  EXPECT_EQ(h->bytes[95], 0);
  EXPECT_EQ(h->comment(), "");
  // Saving to slot 60 updated the remembered slot and the settings file, but saving to 61 leaves
  // it at 60.
  EXPECT_EQ(e.settings.lastSaveSlot, 60);  // 61 is past the remembered slots

  // A quick save lands in slot 99 with the fixed comment "Quick Save" and does not change the
  // remembered slot.
  ASSERT_TRUE(QuickSave(e));
  EXPECT_EQ(ReadSlotHeader(e, 99)->comment(), "Quick Save");
  EXPECT_EQ(e.settings.lastSaveSlot, 60);

  // Comments: 31 bytes keep 30; 16 two-byte characters keep 15 whole ones.
  auto stored = WriteSlotComment(e, 61, std::string(31, 'c'));
  ASSERT_TRUE(stored);
  // The comment keeps at most 30 bytes, so 31 single-byte characters lose the last one.
  EXPECT_EQ(*stored, std::string(30, 'c'));
  EXPECT_EQ(ReadSlotHeader(e, 61)->comment(), std::string(30, 'c'));
  const std::string wide = sjis("あいうえおかきくけこさしすせそた");
  stored = WriteSlotComment(e, 61, wide);
  ASSERT_TRUE(stored);
  // Sixteen two-byte characters are 32 bytes. Cutting at 30 keeps 15 whole characters rather than
  // splitting the sixteenth.
  EXPECT_EQ(*stored, wide.substr(0, 30));
  EXPECT_EQ(ReadSlotHeader(e, 61)->detail(), " " + title);  // the rest of the file kept
  // Slot 33 was never saved, so there is no header to rewrite and the call returns nothing.
  EXPECT_FALSE(WriteSlotComment(e, 33, "x"));               // no such slot file

  // Deleting an absent slot still reports success, so a second delete of 61 is not an error.
  ASSERT_TRUE(DeleteSlot(e, 61));
  EXPECT_FALSE(ReadSlotHeader(e, 61));
  EXPECT_TRUE(DeleteSlot(e, 61));  // already empty
}

TEST(SlotLoad, CueOnlyForTheFirstTwentySlotsAndTheNoticeWhenNotQuiet) {
  Game g;
  addSoundArchive(g, "qz_se0.tvn", {"SSE06"});
  auto r = play(g, {{"main", "x\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  // Holds how long the last quiet load in the loop took (slot 99). It is subtracted below so that
  // only the notice's time remains.
  std::int64_t quietTook = 0;
  for (int slot : {1, 20, 21, 99}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(SaveSlot(e, slot, true));
    e.sound.started.clear();
    const std::int64_t t0 = r.host->tickCount();
    ASSERT_TRUE(LoadSlot(e, slot, true));
    // The load cue SSE06 plays for slots 1 through 20 only. Slots 21 and 99 load silently.
    EXPECT_EQ(started(e, "SSE06"), slot <= 20);
    quietTook = r.host->tickCount() - t0;
  }
  // Not quiet, the notice "ロードします" fades in, stays 300 ms and fades out.
  const std::int64_t t0 = r.host->tickCount();
  ASSERT_TRUE(LoadSlot(e, 21, false));
  // The notice adds 320 ms of fade-in, 300 ms on screen and 320 ms of fade-out: 940 ms in total.
  EXPECT_EQ(r.host->tickCount() - t0 - quietTook, 320 + 300 + 320);
}

TEST(SlotLoad, SaveDuringAChoiceOffersItAgain) {
  // Runs once plain and once with `*backto` before the choice, to show both scripts reoffer the
  // choice after a load.
  for (bool backto : {false, true}) {
    SCOPED_TRACE(backto);
    Game g;
    const std::string story = std::string(backto ? "*backto\n" : "") +
                              "x\n*select\n{one\n!V001=1\n{two\n!V001=2\n}\n\\\n";
    auto r = play(g, {{"main", story}}, "until-idle\nclick 400 300\nuntil-idle\n");
    Engine& e = *r.engine;
    // Precondition: the save is taken while the two-way choice is on screen.
    ASSERT_EQ(e.run.choiceState, 1);
    ASSERT_TRUE(SaveSlot(e, 2, true));
    ASSERT_TRUE(LoadSlot(e, 2, true));
    // The load does not restore the choice as open; the idle passes re-run the select from the
    // saved position.
    EXPECT_EQ(e.run.choiceState, 0);
    for (int i = 0; i < 10 && e.run.choiceState == 0; ++i) e.idlePass();
    EXPECT_EQ(e.run.choiceState, 1);
    EXPECT_EQ(e.script.choices.count, 2);
  }
}

TEST(SlotLoad, NamesEnteredAfterTheSaveWinAlsoOnTheNamePlate) {
  Game g;
  // The settings file supplies the player name, which the story's speaker line shows through
  // string 0 when S080 is 1.
  g.setSettings("[KANOVELLA]\nPlayerName=春人\n");
  auto r = play(g, {{"main", "!S080=1\n>＄０\nx\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  ASSERT_EQ(fieldString(e.page.speaker), sjis("春人"));
  ASSERT_TRUE(SaveSlot(e, 5, true));
  // Changed after the save. The load applies the current name over the one stored in the slot, to
  // string 0 and to the speaker field.
  e.settings.playerName = sjis("夏樹");
  ASSERT_TRUE(LoadSlot(e, 5, true));
  EXPECT_EQ(e.vars.string(0), sjis("夏樹"));
  EXPECT_EQ(fieldString(e.page.speaker), sjis("夏樹"));
  EXPECT_EQ(e.vars.sys[6], 1);  // not the default names
}

// Anything that cannot be a slot the engine wrote, or one it could resume, is refused
// before the game is touched: the music plays on and the global data is not written.
TEST(SlotLoad, DamagedFilesAreRefusedAndChangeNothing) {
  Game g;
  auto r = play(g, {{"main", "*music 3\n!V001=4\nx\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  ASSERT_TRUE(SaveSlot(e, 8, true));
  // Every case damages a fresh copy of this good file, so each checks exactly one fault.
  const Bytes good = test::readBytes(slotPath(e, 8));
  // Byte offset of resume-record word w, as in the independent-writer test.
  auto wordAt = [](int w) { return 17570 + 4 * std::size_t(w); };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* field;
  };
  const Case cases[] = {
      {"short", [](Bytes& b) { b.resize(100); }, "100 bytes"},
      {"long", [](Bytes& b) { b.push_back(0); }, "144979 bytes"},
      {"empty", [](Bytes& b) { b.clear(); }, "0 bytes"},
      {"call depth", [&](Bytes& b) { storeI32(&b[wordAt(0)], 10); }, "call depth"},
      {"negative depth", [&](Bytes& b) { storeI32(&b[wordAt(0)], -1); }, "call depth"},
      {"log count", [&](Bytes& b) { storeI32(&b[wordAt(21)], 201); }, "text log count"},
      {"log write position", [&](Bytes& b) { storeI32(&b[wordAt(22)], 14070); },
       "text log write position"},
      {"resume position", [&](Bytes& b) { storeI32(&b[wordAt(26)], 262145); }, "resume position"},
      // Within the buffer but past the end of the 21-byte scenario the game holds.
      {"resume past the scenario", [&](Bytes& b) { storeI32(&b[wordAt(26)], 1000); },
       "past the end of 'main'"},
      {"endless wait", [&](Bytes& b) { storeI32(&b[wordAt(11)], INT32_MAX); }, "wait ticks"},
      {"negative wait", [&](Bytes& b) { storeI32(&b[wordAt(11)], -1); }, "wait ticks"},
      {"endless character delay", [&](Bytes& b) { storeI32(&b[wordAt(12)], INT32_MAX); },
       "character delay"},
      {"menu level", [](Bytes& b) { storeI32(&b[5280], INT32_MAX); }, "menu level"},
      {"game mode", [&](Bytes& b) { storeI32(&b[wordAt(14)], 6); }, "game mode"},
      {"unterminated scenario", [](Bytes& b) { std::fill_n(&b[34174], 30, 'A'); },
       "loaded scenario"},
      {"missing scenario", [](Bytes& b) { std::memcpy(&b[34174], "nosuch\0", 7); },
       "not in the game"},
      {"random",
       [](Bytes& b) {
         // A fixed seed gives the same pseudo-random bytes on every run. For this case only the
         // file name is expected in the message.
         std::uint32_t x = 12345;
         for (auto& v : b) v = std::uint8_t((x = x * 1103515245 + 12345) >> 24);
       },
       "save08.dat"},
  };
  // The global data file is removed before each case; finding it afterwards would show the refused
  // load still wrote it.
  const std::string save0 = g.saveDir() + "/save0.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    c.damage(bad);
    test::writeBytes(slotPath(e, 8), bad);
    std::filesystem::remove(save0);
    // Resets V001 so that any change the refused load made would show in the state comparison.
    e.vars.val[1] = 4;
    const Json before = stateOf(r);
    testing::internal::CaptureStderr();
    // A non-quiet load, so any notice must land only in `messages`, which is erased from both
    // sides before comparing.
    EXPECT_FALSE(LoadSlot(e, 8, false));
    const std::string err = testing::internal::GetCapturedStderr();
    // The stderr text must name both the offending field and the slot file.
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
    EXPECT_NE(err.find("save08.dat"), std::string::npos) << err;
    Json after = stateOf(r);
    after.erase("messages");
    Json was = before;
    was.erase("messages");
    EXPECT_EQ(after, was);
    // S005 still holds music 3 from the script, so the music was not stopped by the refusal.
    EXPECT_EQ(e.vars.sys[5], 3);
    EXPECT_FALSE(std::filesystem::exists(save0));
  }
}

TEST(SlotSave, AFailedWriteSaysSoAndKeepsTheOldSlot) {
  Game g;
  auto r = play(g, {{"main", "x\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  // A folder where the slot file should be: nothing can be renamed over it.
  std::filesystem::create_directories(slotPath(e, 9));
  e.messages.clear();
  testing::internal::CaptureStderr();
  // Not quiet, so the failure adds exactly one player-visible message, besides the stderr text
  // captured and discarded here.
  EXPECT_FALSE(SaveSlot(e, 9, false));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_NE(e.messages[0].text.find("セーブできませんでした"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(slotPath(e, 9)));
  // A failed save neither updates the remembered slot nor leaves the engine marked busy.
  EXPECT_EQ(e.settings.lastSaveSlot, 0);
  EXPECT_EQ(e.run.busy, 0);
  // Nothing of the failed write is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(g.saveDir() + "/save"))
    EXPECT_EQ(entry.path().filename(), "save09.dat");
}

// The player's own choices about a slot stand: a slot made read-only is not written,
// and a slot that is a link to a file elsewhere writes that file and stays a link.
TEST(SlotSave, AReadOnlySlotIsKeptAndALinkedSlotWritesItsTarget) {
  namespace fs = std::filesystem;
  Game g;
  auto r = play(g, {{"main", "x\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  // Both slots are first saved with V001 = 1. A later save with V001 = 2 shows which file actually
  // received new data.
  e.vars.val[1] = 1;
  ASSERT_TRUE(SaveSlot(e, 3, true));
  ASSERT_TRUE(SaveSlot(e, 4, true));
  const std::string readOnly = slotPath(e, 3);
  const std::string elsewhere = g.dir.file("kept/slot.dat");
  fs::create_directories(g.dir.file("kept"));
  // Moves slot 4's file out of the save folder and links the slot path to it, with owner
  // read-write permissions, to check they survive.
  fs::rename(slotPath(e, 4), elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(elsewhere, slotPath(e, 4));
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Bytes old = test::readBytes(readOnly);

  e.vars.val[1] = 2;
  e.messages.clear();
  testing::internal::CaptureStderr();
  // Writing the read-only slot fails. The message, and stderr with the path, must say read-only,
  // and the file's bytes and permissions must be unchanged.
  EXPECT_FALSE(SaveSlot(e, 3, false));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(e.messages.size(), 1u);
  EXPECT_NE(e.messages[0].text.find("セーブできませんでした。"), std::string::npos);
  EXPECT_NE(e.messages[0].text.find("read-only"), std::string::npos) << e.messages[0].text;
  EXPECT_NE(err.find(readOnly + ": read-only"), std::string::npos) << err;
  EXPECT_EQ(test::readBytes(readOnly), old);
  EXPECT_EQ(fs::status(readOnly).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Saving through the link must keep the slot path a link. The target file, parsed directly, must
  // hold the new V001 and keep its permissions.
  ASSERT_TRUE(SaveSlot(e, 4, true));
  EXPECT_TRUE(fs::is_symlink(slotPath(e, 4)));
  auto slot = parseSlot(test::readBytes(elsewhere), elsewhere);
  ASSERT_TRUE(slot);
  EXPECT_EQ((*slot)->val[1], 2);
  EXPECT_EQ(fs::status(elsewhere).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SlotThumbnail, EachPixelIsTheMeanOfItsFiveByFiveBox) {
  Surface scene;
  // 800 × 600 reduced to 160 × 120 gives one thumbnail pixel per 5 × 5 box.
  scene.resize(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      std::uint8_t* p = scene.row(y) + x * 3;
      p[0] = (x + y) % 2 ? 250 : 0;  // a checkerboard: 12 or 13 of 25 lit
      p[1] = std::uint8_t(x / 5);    // constant over each box
      p[2] = 77;
    }
  std::array<std::uint8_t, 160 * 120 * 3> out{};
  makeThumbnail(scene, out);
  // A box whose corner has even x + y has 12 odd cells lit, and the mean rounds: (3000 + 12) / 25
  // = 120.
  EXPECT_EQ(out[0], (12 * 250 + 12) / 25);  // box (0,0): 12 lit
  // Box (1,0) starts at x = 5, y = 0, an odd sum, so 13 cells are lit: (3250 + 12) / 25 = 130.
  EXPECT_EQ(out[3], (13 * 250 + 12) / 25);  // box (1,0) starts on a lit pixel
  // Green equals x / 5, which is 159 across the whole last box, so the mean is exactly 159.
  EXPECT_EQ(out[(119 * 160 + 159) * 3 + 1], 159);
  EXPECT_EQ(out[(60 * 160 + 80) * 3 + 2], 77);
}

// Every field a slot holds, each set to a value of its own, is taken to its documented
// place, and comes back to the field it was taken from: a slot captured, restored into
// another game and captured again is the same, but for what a load decides itself (the
// time of the save, the words it applies after the reload, the scene it rebuilds).
TEST(SlotState, EveryFieldGoesToItsPlaceAndComesBack) {
  Game from;
  Game into;
  auto a = play(from, {{"main", "x\n\\\n"}}, "until-idle\n");
  auto b = play(into, {{"main", "y\n\\\n"}}, "until-idle\n");
  Engine& e = *a.engine;
  int n = 0;
  // Fills each element with n mod 251, plus 1, giving values 1 to 251 and never zero. Any byte the
  // capture leaves unwritten therefore stays visibly zero. The first value is 1 % 251 + 1 = 2.
  auto numbers = [&n](auto& field) {
    for (auto& x : field) x = std::remove_reference_t<decltype(x)>(++n % 251 + 1);
  };
  numbers(e.vars.flg.bytes);
  numbers(e.vars.reserved);
  numbers(e.vars.val);
  numbers(e.vars.sys);
  numbers(e.vars.readMarks.bytes);
  numbers(e.vars.t.bytes);
  // What a load sets whatever the file says: auto and skip off, the names entered.
  e.vars.sys[sys::kAutoSpeed] = 0;
  e.vars.sys[sys::kSkipButton] = 0;
  e.vars.sys[80] = 0;
  e.vars.sys[6] = 1;
  // Both engines carry the same entered names, since the load writes the current names over the
  // saved ones.
  for (Engine* x : {&e, b.engine.get()}) {
    x->settings.playerName = sjis("春人");
    x->settings.playerName2 = sjis("夏樹");
  }
  for (int i = 2; i < 9; ++i) e.vars.setString(i, "s" + std::to_string(i));
  e.vars.setString(0, sjis("春人"));
  e.vars.setString(1, sjis("夏樹"));
  setField(e.page.chapterTitle, std::string(40, 'c'));  // runs on past entry 9's 32 bytes

  // Each word of the resume record that holds a number holds 1000 + its index.
  ScriptState& sc = e.script;
  // Depth 3 becomes word 0. The frame offsets 1001 onward fill words 1 to 9, matching the 1000 +
  // index rule.
  sc.depth = 3;
  for (int i = 0; i < ScriptState::kMaxDepth; ++i) {
    sc.stack[std::size_t(i)].offset = 1001 + i;
    setField(sc.stack[std::size_t(i)].name, "frame" + std::to_string(i));
  }
  e.run.waitTicks = 1011;
  e.run.charDelay = 1012;
  e.run.waitMode = 1013;
  e.run.gameMode = 1014;
  e.page.column = 1017;
  e.page.row = 1018;
  e.page.colour = 1020;
  sc.lineStart = 1025;
  sc.pc = 1026;
  sc.size = 1027;
  sc.column = 1028;
  e.vars.sys[sys::kFullScreenText] = 1029;
  e.history.counter = 1030;
  // These four flags, together with page.empty and interpreterEnabled, are the six words expected
  // as 1 below (10, 15, 19, 23, 24 and 32).
  for (bool* flag : {&e.page.windowShown, &sc.lastWasGrb, &e.page.wideSpacing, &sc.nextLine})
    *flag = true;
  // The receiving game's page is not empty (asserted before the restore), so carrying `empty`
  // across is an observable change.
  e.page.empty = true;  // the other game has text on its page
  e.run.interpreterEnabled = 1;
  std::array<std::uint8_t, TextLog::kSavedBytes> lines{};
  numbers(lines);
  // Five lines with the write position 3 bytes into the sixth line become words 21 and 22: 5 and
  // 353.
  ASSERT_TRUE(e.log.restore(lines, 5, 5 * 70 + 3));
  setField(sc.line, "line");
  for (auto* grid : {&e.page.grid, &e.page.colours})
    for (auto& row : *grid) numbers(row);
  PageHistory& h = e.history;
  for (std::size_t k = 0; k < PageHistory::kSlots; ++k) {
    for (auto& row : h.pages[k]) numbers(row);
    h.sys23[k] = ++n;
    setField(h.pictures[k], "picture" + std::to_string(k));
    setField(h.voiceLists[k], "voices" + std::to_string(k));
    h.textModes[k] = ++n;
  }
  setField(sc.current, "current");
  setField(sc.loadedName, "loaded");
  e.surfaces.layers.backgroundName = "background";
  setField(sc.sprites, "sprites");
  setField(sc.recordStart, "rec");
  e.sound.loopSe = "loop";
  e.sound.lastVoice = "voice";
  setField(e.page.speaker, "speaker");

  e.surfaces.scene.fill(10, 20, 30);
  const std::unique_ptr<SlotImage> taken = captureSlot(e);
  // Nothing the engine holds is left out: only the comment and the unused names are empty.
  const Bytes full = slotBytes(*taken);
  for (const SlotField& f : slotLayout()) {
    const auto at = full.begin() + std::ptrdiff_t(f.offset);
    const bool empty = std::all_of(at, at + std::ptrdiff_t(f.size), [](auto x) { return x == 0; });
    const std::string name = f.name;
    EXPECT_EQ(empty, name == "comment" || name == "spare name" || name == "unused names") << name;
  }
  std::array<std::int32_t, 64> words{};
  // The expected resume record: 1000 + w for numeric words, 1 for the flag words, then depth, log
  // count and write position.
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 20, 25, 26, 27, 28, 29, 30})
    words[std::size_t(w)] = 1000 + w;
  for (int w : {10, 15, 19, 23, 24, 32}) words[std::size_t(w)] = 1;
  words[0] = 3;
  words[21] = 5;
  words[22] = 5 * 70 + 3;
  EXPECT_EQ(taken->resume, words);
  const SlotNames& names = taken->names;
  const std::pair<std::string, std::string> texts[] = {
      {slotText(names.frames[8]), "frame8"}, {slotText(names.current), "current"},
      {slotText(names.loaded), "loaded"},    {slotText(names.background), "background"},
      {slotText(names.sprites), "sprites"},  {slotText(names.recordStart), "rec"},
      {slotText(names.loopSe), "loop"},      {slotText(names.lastVoice), "voice"},
      {slotText(names.speaker), "speaker"},  {slotText(taken->line), "line"}};
  for (const auto& [is, was] : texts) EXPECT_EQ(is, was);

  // Confirms the restore below has something to change on the receiving engine's page.
  ASSERT_FALSE(b.engine->page.empty);
  restoreSlotState(*b.engine, *taken);
  const std::unique_ptr<SlotImage> back = captureSlot(*b.engine);
  // Clears on both captures what a load decides itself: the description with its time, the rebuilt
  // scene's thumbnail, and three resume words the load sets.
  for (SlotImage* s : {taken.get(), back.get()}) {
    s->description.fill(0);
    s->thumbnail.fill(0);
    for (int word : {resume::kInterpreterEnabled, resume::kNextLine, resume::kResumeAt})
      s->resume[std::size_t(word)] = 0;
  }
  const Bytes was = slotBytes(*taken);
  const Bytes is = slotBytes(*back);
  // Compares field by field, so a mismatch is reported by the layout field's name.
  for (const SlotField& f : slotLayout())
    EXPECT_TRUE(std::equal(was.begin() + std::ptrdiff_t(f.offset),
                           was.begin() + std::ptrdiff_t(f.offset + f.size),
                           is.begin() + std::ptrdiff_t(f.offset)))
        << f.name;
}

}  // namespace
}  // namespace torvan
