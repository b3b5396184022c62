// Runs the engine in-process on the headless host against a small game folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "core/fast_skip.h"
#include "platform/headless/headless_host.h"
#include "scenario_game.h"
#include "script/interpreter.h"
#include "test_support.h"

namespace torvan::test {

// Scenario names and their UTF-8 source text ("\n" between lines).
using Scripts = std::vector<std::pair<std::string, std::string>>;

struct Game {
  TempDir dir;
  std::string gameDir() const { return dir.file("game"); }
  std::string saveDir() const { return dir.file("save"); }
  std::string settingsFile() const { return dir.file("config/HOLVA.ini"); }

  // A game folder with a "qz_data.tvn" holding the given scripts (UTF-8 source text).
  void addScripts(const std::vector<std::pair<std::string, std::string>>& scripts);
  void setSettings(const std::string& ini) { writeText(settingsFile(), ini); }

  EngineOptions options() const;
  // Changes to the options a test needs (command-line choices, outputs).
  std::function<void(EngineOptions&)> tune;
  // Runs on the engine before runGame plays it (listeners and readers a test watches).
  std::function<void(Engine&)> prepare;
};

struct Run {
  std::unique_ptr<HeadlessHost> host;
  std::unique_ptr<Engine> engine;
  int exitCode = -1;
  std::string stderrText;
};

// Parses the events, runs the engine to the end of them and returns everything.
Run runGame(const Game& game, const std::string& events, bool autoplay = false);

// An engine without a game whose message window shows the page "かき" over a grey
// (100) scene, presented: where the tests of what a frame draws over the page start.
struct PageOnScreen {
  HeadlessHost host{HeadlessOptions{}};
  Engine e{host, EngineOptions{}};
  PageOnScreen();
};

// An engine on a test's own host (a QuietHost that records what the test watches),
// started on a game folder holding the given scripts and past its first story step, so
// that a test runs scenarios by hand on the host's virtual clock.
template <class H>
struct EngineOnHost {
  Game game;
  H host;
  std::unique_ptr<Engine> engine;
  std::string warnings;  // everything the engine wrote on stderr

  void start(const Scripts& scripts) {
    game.addScripts(scripts);
    engine = std::make_unique<Engine>(host, game.options());
    testing::internal::CaptureStderr();
    engine->formCreate();
    warnings += testing::internal::GetCapturedStderr();
    engine->run.firstStep = false;
  }

  // Runs scenario `name` from its start until it yields; returns the virtual time it took.
  std::int64_t runScenario(const std::string& name) {
    testing::internal::CaptureStderr();
    const std::int64_t t0 = host.now;
    EXPECT_TRUE(LoadScenario(*engine, name, ScenarioTarget::Story));
    RunStep(*engine);
    warnings += testing::internal::GetCapturedStderr();
    return host.now - t0;
  }
};

// The headless host's own loop run by hand ("until-idle", then the events in order) on
// the story clock, for tests that compare a fast skip with the paced one.
struct HandRun {
  HeadlessHost host;
  std::unique_ptr<Engine> engine;
  StorySchedule schedule{0, kStoryTickMs};
  StoryClockJump jump = [this](std::int64_t ms) { host.sleep(static_cast<int>(ms)); };

  explicit HandRun(const Game& g, HeadlessOptions options = {}) : host(std::move(options)) {
    engine = std::make_unique<Engine>(host, g.options());
    host.start(*engine);
  }
  void untilIdle() {
    do runNextDue(*engine, schedule, jump);
    while (engine->run.busy || !(engine->waitingForPlayer() || engine->storyStandsStill()));
  }
  // Everything due before `ms` from now, then the clock to it, as "wait" runs it.
  void wait(std::int64_t ms) {
    const std::int64_t end = host.tickCount() + ms;
    while (std::min(schedule.nextPass, schedule.nextTick) < end)
      runNextDue(*engine, schedule, jump);
    host.sleep(static_cast<int>(end - host.tickCount()));
  }
};

}  // namespace torvan::test
