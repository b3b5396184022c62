// Files that are not ours: a device node, a FIFO, a folder or a file the user made
// read-only where the player or the tool would write is left exactly as it was, with a
// line saying so, and nothing waits on it; a symbolic link is followed to its target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "base/file_io.h"
#include "base/stop_signal.h"
#include "interpreter_support.h"

namespace torvan {
namespace {

namespace fs = std::filesystem;

enum class Kind { Device, Fifo, Folder, ReadOnly };

struct KindCase {
  Kind kind;
  const char* name;
  const char* says;  // what the refusal says
};

constexpr KindCase kKinds[] = {
    {Kind::Device, "device", "a character device, not a regular file"},
    {Kind::Fifo, "FIFO", "a FIFO, not a regular file"},
    {Kind::Folder, "folder", "a folder, not a regular file"},
    {Kind::ReadOnly, "read-only file", "read-only (mode 0444)"},
};

// The read-only file holds this, so that it reads as a valid ini file and any change
// to it shows.
constexpr const char* kReadOnlyText = "[KANOVELLA]\nFONTSIZE=24\n";

void make(Kind kind, const std::string& path, const std::string& text = kReadOnlyText) {
  SCOPED_TRACE(path);
  switch (kind) {
    case Kind::Device:  // the null device's numbers, made in the test's own folder
      ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
      break;
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
      break;
    case Kind::Folder:
      ASSERT_TRUE(fs::create_directory(path));
      break;
    case Kind::ReadOnly:
      test::writeText(path, text);
      ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
      break;
  }
}

// What must not change: the node itself, and a plain file's bytes.
struct Snapshot {
  struct stat st {};
  std::string text;
  bool operator==(const Snapshot& o) const {
    return st.st_ino == o.st.st_ino && st.st_mode == o.st.st_mode && st.st_rdev == o.st.st_rdev &&
           st.st_size == o.st.st_size && text == o.text;
  }
};

Snapshot snap(const std::string& path) {
  Snapshot s;
  if (::lstat(path.c_str(), &s.st) == 0 && S_ISREG(s.st.st_mode)) s.text = test::readText(path);
  return s;
}

int linesNaming(const std::string& err, const std::string& path) {
  int n = 0;
  for (std::size_t start = 0; start < err.size();) {
    const std::size_t end = std::min(err.find('\n', start), err.size());
    if (std::string_view(err).substr(start, end - start).find(path + ":") != std::string::npos) ++n;
    start = end + 1;
  }
  return n;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SpecialFiles, WritesAndReadsRefuseWhatIsNotARegularFileWithoutWaiting) {
  const Bytes data{1, 2, 3};
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    test::TempDir dir;
    const std::string path = dir.file("target");
    make(k.kind, path);
    const Snapshot before = snap(path);

    const auto t0 = std::chrono::steady_clock::now();
    Status written = writeFileAtomic(path, data);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().text().find(k.says), std::string::npos) << written.error().text();
    EXPECT_FALSE(checkWritable(path));
    auto read = readFile(path);
    EXPECT_EQ(bool(read), k.kind == Kind::ReadOnly);
    if (k.kind != Kind::ReadOnly) {
      EXPECT_NE(read.error().text().find(k.says), std::string::npos) << read.error().text();
      EXPECT_FALSE(openStreamForReading(path));
      EXPECT_FALSE(fileMissing(path));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

    EXPECT_TRUE(snap(path) == before);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"target"});  // no temporary
  }
}

TEST(SpecialFiles, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolderKeepingItsMode) {
  test::TempDir dir;
  fs::create_directories(dir.file("real"));
  fs::create_directories(dir.file("links"));
  test::writeText(dir.file("real/kept.dat"), "old");
  ::chmod(dir.file("real/kept.dat").c_str(), 0600);
  // A relative link to a relative link, and a link to a file that does not exist yet.
  fs::create_symlink("../real/kept.dat", dir.file("links/first"));
  fs::create_symlink("first", dir.file("links/second"));
  fs::create_symlink("../real/new.dat", dir.file("links/dangling"));

  ASSERT_TRUE(writeFileAtomic(dir.file("links/second"), Bytes{'n', 'e', 'w'}));
  ASSERT_TRUE(writeFileAtomic(dir.file("links/dangling"), Bytes{'m', 'a', 'd', 'e'}));

  EXPECT_EQ(test::readText(dir.file("real/kept.dat")), "new");
  EXPECT_EQ(fs::status(dir.file("real/kept.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::readText(dir.file("real/new.dat")), "made");
  for (const char* link : {"first", "second", "dangling"})
    EXPECT_TRUE(fs::is_symlink(dir.file(std::string("links/") + link))) << link;
  EXPECT_EQ(folderEntries(dir.file("links")),
            (std::vector<std::string>{"dangling", "first", "second"}));
  EXPECT_EQ(folderEntries(dir.file("real")), (std::vector<std::string>{"kept.dat", "new.dat"}));

  // A loop of links is an error, not a hang.
  fs::create_symlink("loop-b", dir.file("links/loop-a"));
  fs::create_symlink("loop-a", dir.file("links/loop-b"));
  EXPECT_FALSE(writeFileAtomic(dir.file("links/loop-a"), Bytes{1}));
}

// Every path the player and the tool write, as a device, a FIFO and a read-only file at
// once: the run ends on its own within seconds, every one is left as it was, and each
// is named on stderr by one line.
TEST(SpecialFiles, PlayerAndToolLeaveEveryPathTheyWriteAsItWas) {
  for (const KindCase& k : kKinds) {
    if (k.kind == Kind::Folder) continue;  // covered above; the player makes folders
    SCOPED_TRACE(k.name);
    test::Game g;
    // S000 and S028 allow the quick save; E005 makes "save0.dat" differ from what is on
    // disk, so that it must be written.
    g.addScripts({{"main", "!S000=0;S028=1;E005=1\nx\n\\\n"}});
    fs::create_directories(g.saveDir() + "/save");
    fs::create_directories(g.dir.file("config"));
    const std::string settings = g.settingsFile();
    const std::string save0 = g.saveDir() + "/save0.dat";
    const std::string kaiso = g.saveDir() + "/kaiso.dat";
    const std::string slot = g.saveDir() + "/save/save99.dat";
    const std::string finalState = g.dir.file("final.json");
    const std::string state = g.dir.file("state.json");
    const std::string shot = g.dir.file("shot.png");
    const std::string archive = g.dir.file("out.tvn");
    const std::vector<std::string> paths = {settings, save0, kaiso, slot, finalState, state, shot};
    for (const std::string& p : paths) make(k.kind, p);
    make(k.kind, archive);
    if (k.kind == Kind::ReadOnly) {
      // Well-formed global data, which the run must change: E005 above, and the
      // playlist name whose last byte is not the 0 every name ends with.
      std::string playlists(2640, '\0');
      playlists[2000 + 63] = 'x';
      for (const auto& [p, text] :
           {std::pair{save0, std::string(10880, '\0')}, {kaiso, playlists}}) {
        ::chmod(p.c_str(), 0644);
        test::writeText(p, text);
        ::chmod(p.c_str(), 0444);
      }
    }
    std::vector<Snapshot> before;
    for (const std::string& p : paths) before.push_back(snap(p));
    const Snapshot archiveBefore = snap(archive);
    test::writeText(g.dir.file("events"),
                    "until-idle\nkey q\nwait 1000\nstate " + state + "\nscreenshot " + shot + "\n");
    test::writeText(g.dir.file("main.txt"), "x\n\\\n");

    const auto t0 = std::chrono::steady_clock::now();
    const test::ProgramRun player = test::runProgram(
        g.dir, "timeout -k 5 30 " + std::string(TORVAN_PLAYER) + " --headless --game " +
                   g.gameDir() + " --save-dir " + g.saveDir() + " --settings " + settings +
                   " --events " + g.dir.file("events") + " --final-state " + finalState);
    const test::ProgramRun tool =
        test::runProgram(g.dir, "timeout -k 5 30 " + std::string(TORVAN_TOOL) +
                                    " script compile main.txt -o " + archive);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(25));

    EXPECT_EQ(player.status, 0) << player.err;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_TRUE(snap(paths[i]) == before[i]) << paths[i];
      EXPECT_EQ(linesNaming(player.err, paths[i]), 1) << paths[i] << "\n" << player.err;
    }
    EXPECT_NE(player.err.find(k.says), std::string::npos) << player.err;
    EXPECT_EQ(tool.status, 1) << tool.err;
    EXPECT_TRUE(snap(archive) == archiveBefore);
    EXPECT_EQ(linesNaming(tool.err, archive), 1) << tool.err;
    // Nothing of ours was left beside them.
    for (const std::string& folder : {g.dir.path(), g.saveDir(), g.saveDir() + "/save"})
      for (const std::string& name : folderEntries(folder))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << folder << "/" << name;
  }
}

// The first SIGTERM or SIGINT asks the run to take its close path; when that path
// never comes (the run is stuck), a second one ends the process as the signal would.
TEST(StopSignals, TheFirstSignalIsNotedAndASecondEndsTheProcess) {
  for (const int signal : {SIGTERM, SIGINT}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      installStopSignals();
      ::raise(signal);
      if (!stopRequested()) _exit(3);
      ::raise(signal);
      _exit(4);  // still alive: the second signal was swallowed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

}  // namespace
}  // namespace torvan
