// The interpreter skipping through a 256 KiB scenario of text, assignments, conditions
// and jumps, against a baseline measured in the same process: one pass that only
// splits the same bytes into lines. The ratio says how many line splits one interpreted
// run costs, whatever the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "base/sjis.h"
#include "scenario_game.h"
#include "script/interpreter.h"
#include "story_text.h"

namespace {

using namespace torvan;

struct Game {
  Bytes scenario = test::storyText(262144, "1");
  test::ScenarioGame game{"interpreter-bench", scenario};

  // Skips through the whole scenario; returns the idle passes it took.
  std::int64_t play() {
    Engine& e = *game.engine;
    LoadScenario(e, "main", ScenarioTarget::Story);
    e.run.skipState = 1;
    std::int64_t passes = 0;
    while (!e.storyStandsStill()) {
      e.idlePass();
      ++passes;
    }
    return passes;
  }
};

std::size_t splitLines(const Bytes& b) {
  std::size_t lines = 0;
  for (std::uint8_t c : b) lines += c == 0;
  return lines;
}

void BM_SkipThroughScenario(benchmark::State& state) {
  static Game game;
  double interpreted = 0, baseline = 0;
  std::int64_t passes = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    passes = game.play();
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(splitLines(game.scenario));
    auto t2 = std::chrono::steady_clock::now();
    interpreted += std::chrono::duration<double, std::micro>(t1 - t0).count();
    baseline += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["vs_line_split"] = interpreted / baseline;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(game.scenario.size()));
}
BENCHMARK(BM_SkipThroughScenario)->Unit(benchmark::kMillisecond);

}  // namespace
