// The player's global data: the OR-merge with "save0.dat", the G values in the settings
// store, "kaiso.dat", when the files are written, and the close paths that write them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/quiet_host.h"
#include "interpreter_support.h"
#include "save/global_data.h"
#include "save/global_update.h"

namespace torvan {
namespace {

using test::Game;
using test::play;

bool bitOf(const Bytes& file, std::size_t areaOffset, std::size_t n) {
  return (file[areaOffset + (n >> 3)] >> (n & 7)) & 1;
}
void setBit(Bytes& file, std::size_t areaOffset, std::size_t n) {
  file[areaOffset + (n >> 3)] = std::uint8_t(file[areaOffset + (n >> 3)] | (1 << (n & 7)));
}

constexpr std::size_t kEvr = 0, kSeen = 128, kUnlocked = 384, kMarks = 640;

TEST(GlobalData, MergeKeepsWhatAnotherRunSetAndWhatThisRunCleared) {
  Game g;
  Bytes disk(kGlobalFlagsFileBytes, 0);
  setBit(disk, kEvr, 10);     // set by another run
  setBit(disk, kEvr, 5);      // cleared by this run's script below
  setBit(disk, kSeen, 1999);  // the last picture-seen flag
  setBit(disk, kUnlocked, 3);
  setBit(disk, kMarks, 80000);  // the last read mark
  test::writeBytes(g.saveDir() + "/save0.dat", disk);
  auto r =
      play(g, {{"main", "!E005=0;E007=1\n*mark 12\ntext\n\\\n"}}, "until-idle\nquit\nanswer ok\n");
  ASSERT_TRUE(r.engine->closed());
  const Bytes file = test::readBytes(g.saveDir() + "/save0.dat");
  ASSERT_EQ(file.size(), kGlobalFlagsFileBytes);
  for (std::size_t n : {5, 7, 10}) EXPECT_TRUE(bitOf(file, kEvr, n)) << n;
  EXPECT_TRUE(bitOf(file, kSeen, 1999));
  EXPECT_TRUE(bitOf(file, kUnlocked, 3));
  EXPECT_TRUE(bitOf(file, kMarks, 80000));
  EXPECT_TRUE(bitOf(file, kMarks, 12));
  // The cleared flag came back into memory with the merge.
  EXPECT_TRUE(r.engine->vars.evr.get(5));
  EXPECT_TRUE(r.engine->vars.readMarks.get(80000));
}

TEST(GlobalData, SaveFromAnotherInstallationIsMergedAndShortFilesAsFarAsTheyGo) {
  Game g;
  g.addScripts({{"main", "!E001=1\ntext\n\\\n"}});
  Bytes shortFile(200, 0);  // EVR whole, the picture-seen area cut
  setBit(shortFile, kEvr, 2);
  setBit(shortFile, kSeen, 3);
  test::writeBytes(g.saveDir() + "/save0.dat", shortFile);
  auto r = test::runGame(g, "until-idle\nquit\nanswer ok\n");
  EXPECT_NE(r.stderrText.find("save0.dat: 200 bytes"), std::string::npos) << r.stderrText;
  const Bytes file = test::readBytes(g.saveDir() + "/save0.dat");
  ASSERT_EQ(file.size(), kGlobalFlagsFileBytes);
  EXPECT_TRUE(bitOf(file, kEvr, 1));
  EXPECT_TRUE(bitOf(file, kEvr, 2));
  EXPECT_TRUE(bitOf(file, kSeen, 3));
}

TEST(GlobalData, DeletedFileClearsReadMarksAndKeepsTheOtherAreas) {
  Game g;
  auto r = play(g, {{"main", "!E004=1\n*mark 9\ntext\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  e.vars.pictureSeen.set(7, true);
  std::filesystem::remove(g.saveDir() + "/save0.dat");
  EXPECT_TRUE(UpdateGlobalData(e));
  EXPECT_FALSE(e.vars.readMarks.get(9));
  const Bytes file = test::readBytes(g.saveDir() + "/save0.dat");
  ASSERT_EQ(file.size(), kGlobalFlagsFileBytes);
  EXPECT_TRUE(bitOf(file, kEvr, 4));
  EXPECT_TRUE(bitOf(file, kSeen, 7));
  EXPECT_FALSE(bitOf(file, kMarks, 9));
}

TEST(GlobalData, GValuesAndPlaylistsAreCopiesWrittenOnEveryUpdate) {
  Game g;
  g.setSettings("[KANOVELLA]\nGV02=5\n");
  auto r = play(g, {{"main", "!G2=1;G9=-3\ntext\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  e.playlists.entries[4][0] = 17;
  EXPECT_TRUE(UpdateGlobalData(e));
  const std::string ini = test::readText(g.settingsFile());
  EXPECT_NE(ini.find("GV00=0"), std::string::npos) << ini;  // written though unchanged
  EXPECT_NE(ini.find("GV02=1"), std::string::npos) << ini;  // a copy: it may go down
  EXPECT_NE(ini.find("GV09=-3"), std::string::npos) << ini;
  Playlists back;
  readPlaylists(test::readBytes(g.saveDir() + "/kaiso.dat"), back);
  EXPECT_EQ(back.entries[4][0], 17);
}

TEST(GlobalData, GameclrWritesAtOnce) {
  Game g;
  g.addScripts({{"main", "*gameclr\ntext\n\\\n"}});
  QuietHost host;
  Engine e(host, g.options());
  e.formCreate();
  for (int i = 0; i < 5; ++i) e.idlePass();
  ASSERT_FALSE(e.closed());
  EXPECT_TRUE(bitOf(test::readBytes(g.saveDir() + "/save0.dat"), kEvr, 999));
}

// A headless run ends as the player closing the window would: what the run gained since
// the last write reaches the files.
TEST(GlobalData, TheEndOfAHeadlessRunWritesIt) {
  Game g;
  g.addScripts({{"main", "*sleep 300\n!E006=1\ntext\n\\\n"}});
  auto r = test::runGame(g, "until-idle\n");
  EXPECT_FALSE(r.engine->closed());
  EXPECT_TRUE(bitOf(test::readBytes(g.saveDir() + "/save0.dat"), kEvr, 6));
}

// Nothing on the way to the first frame waits for the disk: creating the window only
// reads; the first story step merges and writes.
TEST(GlobalData, StartUpWritesAtTheFirstStoryStepNotBefore) {
  Game g;
  g.addScripts({{"main", "text\n\\\n"}});
  QuietHost host;
  Engine e(host, g.options());
  e.formCreate();
  EXPECT_FALSE(std::filesystem::exists(g.saveDir() + "/save0.dat"));
  EXPECT_FALSE(std::filesystem::exists(g.saveDir() + "/kaiso.dat"));
  e.idlePass();
  EXPECT_EQ(test::readBytes(g.saveDir() + "/save0.dat").size(), kGlobalFlagsFileBytes);
  EXPECT_EQ(test::readBytes(g.saveDir() + "/kaiso.dat").size(), Playlists::kFileBytes);
}

// A close that was already confirmed (the question deferred to "gra ") still writes what
// was gained since the last write.
TEST(GlobalData, ConfirmedQuitWritesBeforeClosing) {
  Game g;
  auto r = play(g, {{"main", "text\n\\\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  e.vars.evr.set(33, true);
  e.run.quit = true;
  EXPECT_TRUE(e.formCloseQuery());
  EXPECT_TRUE(bitOf(test::readBytes(g.saveDir() + "/save0.dat"), kEvr, 33));
}

// The desktop player ended by a signal (a logout, Ctrl+C) takes the close path: the
// flags set since start-up reach "save0.dat" and the exit is clean.
TEST(GlobalData, StopSignalsToTheDesktopPlayerWriteTheGlobalData) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Game g;
    // The flag is set a moment after start-up, so only the close path can write it.
    g.addScripts({{"main", "*sleep 300\n!E006=1\n*sleep 0\n"}});
    const std::string lockDir = g.dir.file("tmp");
    std::filesystem::create_directories(lockDir);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A private temporary folder: the single-instance lock lives there.
      setenv("TMPDIR", lockDir.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      const std::string game = g.gameDir(), save = g.saveDir(), ini = g.settingsFile();
      execl(TORVAN_PLAYER, TORVAN_PLAYER, "--game", game.c_str(), "--save-dir", save.c_str(),
            "--settings", ini.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const std::string save0 = g.saveDir() + "/save0.dat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(save0) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(save0));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(bitOf(test::readBytes(save0), kEvr, 6));
    kill(child, sig);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(bitOf(test::readBytes(save0), kEvr, 6));
  }
}

}  // namespace
}  // namespace torvan
