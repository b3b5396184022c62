// The sound device opened beside the start-up: the first story step never waits for it,
// the first sound does, and the back-end order OpenAL Soft is given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "core/engine.h"
#include "headless_support.h"
#include "platform/headless/headless_host.h"
#include "sound/openal_output.h"
#include "sound/sound_system.h"

namespace torvan {
namespace {

// A device whose opening takes as long as the test wants (five seconds at most, so that
// an engine that waits for it fails instead of hanging).
class SlowDevice final : public AudioDevice {
 public:
  bool outputExists() override { return true; }
  std::unique_ptr<SoundOutput> open() override {
    released.wait_for(std::chrono::seconds(5));
    ++opens;
    return OpenAlOutput::openLoopback(8000);
  }
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> opens = 0;
};

TEST(AudioOpening, TheFirstStepGoesOnWhileTheDeviceOpensAndTheFirstSoundWaitsForIt) {
  if (!OpenAlOutput::openLoopback(8000)) GTEST_SKIP() << "OpenAL Soft loopback unavailable";
  test::Game game;
  game.addScripts({{"main", "=\n"}});
  auto device = std::make_shared<SlowDevice>();
  HeadlessHost host{HeadlessOptions{}};
  EngineOptions options = game.options();
  options.audio = device;
  Engine e(host, options);
  e.formCreate();
  e.idlePass();  // the first story step: "main" loads, the device is still opening
  EXPECT_TRUE(e.script.loaded);
  EXPECT_FALSE(e.mixer.ready());
  pollSound(e.soundSystem());
  EXPECT_FALSE(e.mixer.ready());

  device->release.set_value();
  // A sound name in no archive still hands the device over first.
  EXPECT_EQ(PlaySound(e.soundSystem(), "NOSUCH"), 1);
  EXPECT_TRUE(e.mixer.ready());
  EXPECT_TRUE(waveOutputExists(e.soundSystem()));
  InitSound(e.soundSystem());
  EXPECT_EQ(device->opens, 1);
}

// Restores an environment variable when the test ends.
class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedEnv() {
    if (value_)
      setenv(name_, value_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(AudioOpening, BackEndsFollowTheSoundServerThatRuns) {
  const SavedEnv saved[] = {SavedEnv("ALSOFT_DRIVERS"), SavedEnv("XDG_RUNTIME_DIR"),
                            SavedEnv("PULSE_SERVER"), SavedEnv("PIPEWIRE_REMOTE")};
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("run/pulse"));
  const std::string run = dir.file("run");
  struct Case {
    const char* chosen;  // ALSOFT_DRIVERS, or null
    bool pulseSocket;
    const char* want;
  };
  for (Case c : {Case{nullptr, false, "alsa,"}, Case{nullptr, true, "pulse,alsa,"},
                 Case{"jack", true, ""}}) {
    if (c.pulseSocket)
      test::writeText(run + "/pulse/native", "");
    else
      std::filesystem::remove(run + "/pulse/native");
    if (c.chosen)
      setenv("ALSOFT_DRIVERS", c.chosen, 1);
    else
      unsetenv("ALSOFT_DRIVERS");
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    unsetenv("PULSE_SERVER");
    unsetenv("PIPEWIRE_REMOTE");
    EXPECT_EQ(preferredAudioDrivers(), c.want) << (c.chosen ? c.chosen : "-") << c.pulseSocket;
  }
}

// A back-end list in the user's own OpenAL settings is theirs: the player sets none over
// it. Only a live "drivers" line of the general block counts, and a later file wins.
TEST(AudioOpening, ADriversLineInTheUsersOpenAlSettingsIsKept) {
  const SavedEnv saved[] = {SavedEnv("ALSOFT_DRIVERS"),
                            SavedEnv("XDG_RUNTIME_DIR"),
                            SavedEnv("PULSE_SERVER"),
                            SavedEnv("PIPEWIRE_REMOTE"),
                            SavedEnv("HOME"),
                            SavedEnv("XDG_CONFIG_HOME"),
                            SavedEnv("XDG_CONFIG_DIRS"),
                            SavedEnv("ALSOFT_CONF")};
  test::TempDir dir;
  for (const char* name : {"ALSOFT_DRIVERS", "XDG_RUNTIME_DIR", "PULSE_SERVER", "PIPEWIRE_REMOTE",
                           "XDG_CONFIG_DIRS", "ALSOFT_CONF"})
    unsetenv(name);
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  std::filesystem::create_directories(dir.file("config"));
  const std::string user = dir.file("config/alsoft.conf");
  const std::string rc = dir.file(".alsoftrc");

  struct Case {
    const char* rc;    // ~/.alsoftrc
    const char* user;  // $XDG_CONFIG_HOME/alsoft.conf, read after it
    bool kept;
  };
  const Case cases[] = {
      {"", "drivers = jack,\n", true},
      {"", "[General]\n  Drivers=\"pulse\"  # mine\n", true},
      {"drivers=oss\n", "", true},
      {"", "#drivers = jack\n", false},
      {"", "[alsa]\ndrivers = jack\n", false},
      {"", "drivers =\n", false},
      {"drivers=oss\n", "drivers=\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rc) + "|" + c.user);
    test::writeText(rc, c.rc);
    test::writeText(user, c.user);
    EXPECT_EQ(preferredAudioDrivers(), c.kept ? "" : "alsa,");
  }
  // $ALSOFT_CONF is read last of all.
  test::writeText(rc, "");
  test::writeText(user, "");
  test::writeText(dir.file("extra.conf"), "drivers=pipewire\n");
  setenv("ALSOFT_CONF", dir.file("extra.conf").c_str(), 1);
  EXPECT_EQ(preferredAudioDrivers(), "");
  // A FIFO in a config file's place is passed over, never waited on.
  unsetenv("ALSOFT_CONF");
  std::filesystem::remove(user);
  ASSERT_EQ(mkfifo(user.c_str(), 0644), 0);
  EXPECT_EQ(preferredAudioDrivers(), "alsa,");
}

}  // namespace
}  // namespace torvan
