// A one-scenario game in a folder of its own under /tmp, started once for the whole
// fuzzing process, for targets that feed a reader through a running engine. The folder
// goes with the process, so campaigns leave nothing in /tmp.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "core/engine.h"
#include "core/quiet_host.h"

namespace torvan {

struct ProcessGame {
  std::string dir;
  QuietHost host;
  std::unique_ptr<Engine> engine;

  // story: the scenario "main" as text, "\n" ending each line. root: where the folder
  // goes.
  ProcessGame(const std::string& name, std::string story, const std::string& root = "/tmp")
      : dir(root + "/torvan-fuzz-" + name + "-" + std::to_string(getpid())) {
    std::filesystem::create_directories(dir + "/game");
    for (char& c : story)
      if (c == '\n') c = 0;
    const std::vector<ArchiveSource> entries = {{"main", Bytes(story.begin(), story.end())}};
    if (!writeArchive(dir + "/game/qz_data.tvn", entries, ArchiveLayout::Script)) std::abort();
    EngineOptions o;
    o.gameDir = dir + "/game";
    o.saveDir = dir + "/save";
    o.settingsFile = dir + "/HOLVA.ini";
    o.seed = 1;
    engine = std::make_unique<Engine>(host, o);
    engine->formCreate();
  }
  ~ProcessGame() {
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace torvan
