// A game of one scenario ("main") in a folder of its own, started and standing before
// its first pass: the fixture of the benchmarks and of the fuzz targets that feed a
// reader through a running engine. It needs neither GoogleTest nor the headless host,
// which those programs do not link. The folder goes with the object.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/archive_writer.h"
#include "core/engine.h"
#include "core/quiet_host.h"

namespace torvan::test {

// Scenario bytes as the archives hold them (un-negated): each "\n" becomes the 0 byte
// that ends a line.
inline Bytes scenarioBytes(std::string_view text) {
  Bytes out;
  for (char c : text) out.push_back(c == '\n' ? 0 : static_cast<std::uint8_t>(c));
  return out;
}

// HostType: what the engine shows its pictures through (a benchmark that looks at the
// frames brings its own).
template <class HostType = QuietHost>
struct BasicScenarioGame {
  std::string dir;
  HostType host;
  std::unique_ptr<Engine> engine;

  // name: what the folder is called after ("torvan-<name>-<process id>" under root, so
  // that parallel runs keep apart); scenario: the bytes of "main".
  BasicScenarioGame(const std::string& name, const Bytes& scenario,
                    const std::string& root = std::filesystem::temp_directory_path().string())
      : BasicScenarioGame(name, std::vector<ArchiveSource>{{"main", scenario}}, root) {}
  // A story of several scenarios (the first one played is "main").
  BasicScenarioGame(const std::string& name, const std::vector<ArchiveSource>& entries,
                    const std::string& root = std::filesystem::temp_directory_path().string())
      : dir(root + "/torvan-" + name + "-" + std::to_string(getpid())) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::create_directories(dir + "/game");
    if (!writeArchive(dir + "/game/qz_data.tvn", entries, ArchiveLayout::Script).ok()) std::abort();
    EngineOptions o;
    o.gameDir = dir + "/game";
    o.saveDir = dir + "/save";
    o.settingsFile = dir + "/HOLVA.ini";
    o.seed = 1;
    engine = std::make_unique<Engine>(host, o);
    engine->formCreate();
  }
  ~BasicScenarioGame() {
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  BasicScenarioGame(const BasicScenarioGame&) = delete;
  BasicScenarioGame& operator=(const BasicScenarioGame&) = delete;
};

using ScenarioGame = BasicScenarioGame<>;

}  // namespace torvan::test
