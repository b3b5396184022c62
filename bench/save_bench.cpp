// Saving and loading a slot against the 30 ms idle pass the game stops for: the whole
// SaveSlot (the state, the 160 x 120 thumbnail, the slot file and the global data
// written through to the disk) and the whole LoadSlot (the file read and checked, the
// state restored, the global data merged twice, the scene rebuilt), both in wall time
// since the disk is most of it; and the thumbnail alone in CPU time. "of_idle_pass" is
// the share of one pass each takes.
#include <benchmark/benchmark.h>

#include <vector>

#include "save/slots.h"
#include "scenario_game.h"

namespace torvan {
namespace {

constexpr double kIdlePassSeconds = 0.030;

void report(benchmark::State& state) {
  state.counters["of_idle_pass"] =
      benchmark::Counter(kIdlePassSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

// A small game on the disk, started and standing at its first page.
struct Game : test::ScenarioGame {
  Game()
      : test::ScenarioGame("save-bench",
                           test::scenarioBytes(">A\ntext of the first page\n\\\nmore\n\\\n")) {
    for (int i = 0; i < 40; ++i) engine->idlePass();
    for (std::size_t i = 0; i < engine->surfaces.scene.pixels.size(); ++i)
      engine->surfaces.scene.pixels[i] = std::uint8_t(i * 7 >> 3);
  }
};

void BM_SaveSlot(benchmark::State& state) {
  Game g;
  for (auto _ : state) benchmark::DoNotOptimize(SaveSlot(*g.engine, 1, true));
  report(state);
}
BENCHMARK(BM_SaveSlot)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LoadSlot(benchmark::State& state) {
  Game g;
  SaveSlot(*g.engine, 1, true);
  for (auto _ : state) benchmark::DoNotOptimize(LoadSlot(*g.engine, 1, true));
  report(state);
}
BENCHMARK(BM_LoadSlot)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Thumbnail(benchmark::State& state) {
  Surface scene;
  scene.resize(800, 600);
  for (std::size_t i = 0; i < scene.pixels.size(); ++i) scene.pixels[i] = std::uint8_t(i * 7 >> 3);
  std::vector<std::uint8_t> out(kThumbnailWidth * kThumbnailHeight * 3);
  for (auto _ : state) {
    makeThumbnail(scene, out);
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvan
