// Runs the engine in-process on the headless host against a small game folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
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

}  // namespace torvan::test
