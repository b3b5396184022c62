// Saves that are never lost: writers killed at random moments leave every slot and
// global-data file either as it was or complete with the new contents, and a game saved
// headless comes back in a new run exactly where it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/quiet_host.h"
#include "interpreter_support.h"
#include "save/global_data.h"
#include "save/slot_file.h"
#include "save/slots.h"

namespace torvan {
namespace {

using test::Game;

constexpr int kSlots = 3;

// Every VAL value of a generation follows from V000, so a file made of two writes
// cannot pass for one.
void fillGeneration(Engine& e, std::int32_t gen) {
  for (std::size_t i = 0; i < e.vars.val.size(); ++i) e.vars.val[i] = gen * 1000 + std::int32_t(i);
  e.vars.evr.set(std::size_t(gen % 1000), true);
}

// The generation a slot file holds, or -1 when it is not one whole write.
std::int32_t generationOf(const std::string& path) {
  const Bytes data = test::readBytes(path);
  auto slot = parseSlot(data, path);
  if (!slot || !checkSlot(**slot, path)) return -1;
  const std::int32_t gen = (*slot)->val[0] / 1000;
  for (std::size_t i = 0; i < 1000; ++i)
    if ((*slot)->val[i] != gen * 1000 + std::int32_t(i)) return -1;
  return gen;
}

TEST(SaveDurability, WritersKilledAtRandomMomentsLeaveOldOrNewCompleteFiles) {
  Game g;
  g.addScripts({{"main", "x\n\\\n"}});
  QuietHost host;
  Engine e(host, g.options());
  e.formCreate();
  e.idlePass();  // the first story step writes the global data
  fillGeneration(e, 1);
  for (int slot = 1; slot <= kSlots; ++slot) ASSERT_TRUE(SaveSlot(e, slot, true));

  std::mt19937 random(20240506);
  std::int32_t generation = 1;
  int killedWhileWriting = 0;
  for (int round = 0; round < 300; ++round) {
    const std::int32_t first = generation + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes new generations into every slot until it is killed (or gives up).
      const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (std::int32_t gen = first; std::chrono::steady_clock::now() < stop; ++gen) {
        fillGeneration(e, gen);
        for (int slot = 1; slot <= kSlots; ++slot) SaveSlot(e, slot, true);
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    killedWhileWriting += WIFSIGNALED(status);

    for (int slot = 1; slot <= kSlots; ++slot) {
      const std::int32_t gen = generationOf(slotPath(e, slot));
      ASSERT_GE(gen, 1) << "round " << round << ", slot " << slot << " is torn";
      generation = std::max(generation, gen);
    }
    ASSERT_EQ(test::readBytes(g.saveDir() + "/save0.dat").size(), kGlobalFlagsFileBytes);
    ASSERT_EQ(test::readBytes(g.saveDir() + "/kaiso.dat").size(), Playlists::kFileBytes);
  }
  EXPECT_GT(killedWhileWriting, 250);
  EXPECT_GT(generation, 1);  // the children did get writes through

  // The writes cut off left their temporary files; the next start removes them.
  auto leftovers = [&] {
    int n = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(g.saveDir()))
      n += f.path().filename().string().find(".tmp-") != std::string::npos;
    return n;
  };
  EXPECT_GT(leftovers(), 0);
  Engine next(host, g.options());
  next.formCreate();
  next.idlePass();
  EXPECT_EQ(leftovers(), 0);
  for (int slot = 1; slot <= kSlots; ++slot) EXPECT_GE(generationOf(slotPath(next, slot)), 1);
}

// Only files of our own temporary naming beside our own files go: a name that merely
// looks alike, or something that is not a plain file, stays.
TEST(SaveDurability, OnlyOurOwnTemporaryFilesAreRemovedAtStart) {
  namespace fs = std::filesystem;
  Game g;
  g.addScripts({{"main", "x\n\\\n"}});
  const std::string save = g.saveDir() + "/save";
  fs::create_directories(save);
  const std::vector<std::string> ours = {
      g.saveDir() + "/save0.dat.tmp-Ab3xZ9", g.saveDir() + "/kaiso.dat.tmp-000000",
      save + "/save01.dat.tmp-qWeRtY", save + "/save99.dat.tmp-a1B2c3"};
  const std::vector<std::string> notOurs = {
      save + "/save01.dat.tmp-short",         save + "/save01.dat.tmp-toolong7",
      save + "/save01.dat.tmp-ab_cd1",        save + "/save00.dat.tmp-Ab3xZ9",
      save + "/save100.dat.tmp-Ab3xZ9",       save + "/notes.txt.tmp-Ab3xZ9",
      g.saveDir() + "/save01.dat.tmp-Ab3xZ9",  // a slot's name outside the slot folder
      save + "/save0.dat.tmp-Ab3xZ9",          // global data's name inside it
      g.saveDir() + "/Save0.dat.tmp-Ab3xZ9",  g.saveDir() + "/save0.dat.tmp-Ab3xZ9.bak"};
  for (const std::string& f : ours) test::writeText(f, "x");
  for (const std::string& f : notOurs) test::writeText(f, "x");
  // Of our naming, but a folder and a link: not ours to delete.
  fs::create_directories(save + "/save02.dat.tmp-Folder");
  fs::create_symlink(save + "/save01.dat.tmp-short", save + "/save03.dat.tmp-Linked");

  QuietHost host;
  Engine e(host, g.options());
  e.formCreate();
  e.idlePass();
  for (const std::string& f : ours) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : notOurs) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::is_directory(save + "/save02.dat.tmp-Folder"));
  EXPECT_TRUE(fs::is_symlink(save + "/save03.dat.tmp-Linked"));
}

// Quick save with Q, quit, a new run on the same save folder, quick load through the
// prompt: the game continues at the same line with the same picture, music, page, log
// and variables.
TEST(SaveDurability, QuickSaveSurvivesARestartAndQuickLoadResumes) {
  Game g;
  const std::string story =
      "!S000=0;S028=1\n*gra S0a0 0\n*music 2\n!V001=11;F002=1\n>語り手\n一頁目。\n\\\n"
      "*title 第二章\n!V001=22\n二頁目の文です。\n\\\n!V001=33\n三頁目。\n\\\n";
  g.addScripts({{"main", story}});
  auto first = test::runGame(
      g, "until-idle\nclick 400 300\nuntil-idle\nkey q\nwait 2000\nquit\nanswer ok\n");
  ASSERT_TRUE(first.engine->closed());
  const Json saved = test::stateOf(first);
  EXPECT_EQ(saved["saveSlots"], Json::array({99}));
  ASSERT_EQ(first.engine->vars.val[1], 22);

  auto second = test::runGame(g,
                              "until-idle\nclick 400 300 right\nmenu クイックロード\n"
                              "move 320 200\nclick 320 200\nwait 3000\n");
  Engine& e = *second.engine;
  const Json loaded = test::stateOf(second);
  for (const char* key : {"val", "flg", "page", "log", "chapterTitle", "strings", "waitMode"})
    EXPECT_EQ(loaded[key], saved[key]) << key;
  for (const char* key : {"pc", "current", "loadedName", "depth", "sprites"})
    EXPECT_EQ(loaded["scenario"][key], saved["scenario"][key]) << key;
  EXPECT_EQ(loaded["music"]["playing"].get<int>(), 2);
  EXPECT_EQ(e.surfaces.screen.pixels, first.engine->surfaces.screen.pixels);
  // And it goes on from there.
  e.mouseDown({400, 300}, MouseButton::Left);
  for (int i = 0; i < 20; ++i) e.idlePass();
  EXPECT_EQ(e.vars.val[1], 33);
}

}  // namespace
}  // namespace torvan
