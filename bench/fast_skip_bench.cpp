// Skipping 1 MiB of read text the way the desktop player does it: passes and ticks back to
// back on the story's clock in slices of at most 33 ms, the whole screen presented after
// each slice. Against the interpreter alone skipping the same text (idle passes with no
// clock, nothing presented), measured in the same process: the ratio says what the clock,
// the ticks and the presenting add, the wall time what a reader waits.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "core/fast_skip.h"
#include "core/quiet_host.h"
#include "graphics/present.h"
#include "scenario_game.h"
#include "script/interpreter.h"
#include "story_text.h"

namespace {

using namespace torvan;

// 1 MiB of story in four scenarios, each near the 256 KiB a scenario may hold, chained.
constexpr int kScenarios = 4;
constexpr std::size_t kScenarioBytes = 262144 - 64;

std::vector<ArchiveSource> story() {
  std::vector<ArchiveSource> out;
  for (int i = 0; i < kScenarios; ++i) {
    Bytes text = test::storyText(kScenarioBytes, "R100");
    if (i + 1 < kScenarios) {
      const Bytes chain = test::scenarioBytes("*chain PART" + std::to_string(i + 1) + "\n");
      text.insert(text.end(), chain.begin(), chain.end());
    }
    out.push_back({i == 0 ? std::string("main") : "PART" + std::to_string(i), text});
  }
  return out;
}

// Keeps what is presented, as a window would.
struct FrameHost : QuietHost {
  Surface frame;
  void present(const Surface& s, const Rect& a) override {
    if (frame.empty()) frame.resize(s.width, s.height);
    const int x0 = std::max(0, a.x), x1 = std::min(a.x + a.w, s.width);
    for (int y = std::max(0, a.y); y < std::min(a.y + a.h, s.height) && x0 < x1; ++y)
      std::memcpy(frame.row(y) + x0 * 3, s.row(y) + x0 * 3, std::size_t(x1 - x0) * 3);
  }
};

struct Game {
  std::vector<ArchiveSource> scenarios = story();
  test::BasicScenarioGame<FrameHost> game{"fast-skip", scenarios};
  FrameHost& host = game.host;
  std::unique_ptr<Engine>& engine = game.engine;

  Game() { engine->run.firstStep = false; }

  void start() {
    LoadScenario(*engine, "main", ScenarioTarget::Story);
    engine->run.skipState = 1;
  }
  // The interpreter alone: idle passes one after the other.
  void interpret() {
    start();
    while (!engine->storyStandsStill()) engine->idlePass();
  }
  // As the desktop player skips; returns the slices.
  std::int64_t fastSkip() {
    start();
    Engine& e = *engine;
    const std::int64_t now = host.tickCount();
    StorySchedule s{now, now + kStoryTickMs};
    const StoryClockJump jump = [this](std::int64_t ms) { host.sleep(static_cast<int>(ms)); };
    std::int64_t slices = 0;
    for (bool on = true; on;) {
      on = runFastSkip(e, s, jump);
      presentWindow(e.host, e.surfaces);
      ++slices;
    }
    return slices;
  }
};

double secondsOf(auto&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FastSkipOneMegabyte(benchmark::State& state) {
  static Game game;
  double fast = 0, interpreted = 0;
  std::int64_t slices = 0;
  for (auto _ : state) {
    fast += secondsOf([&] { slices = game.fastSkip(); });
    interpreted += secondsOf([&] { game.interpret(); });
  }
  const double n = double(state.iterations());
  state.counters["wall_s"] = fast / n;
  state.counters["x_interpreter"] = fast / interpreted;
  state.counters["slices"] = double(slices);
  std::int64_t bytes = 0;
  for (const ArchiveSource& s : game.scenarios) bytes += static_cast<std::int64_t>(s.data.size());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_FastSkipOneMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
