// Building one frame: ComposeScene with four 200 x 600 sprites, ApplyTone and
// ComposeScreen. "x_memcpy" is the CPU time as a multiple of one memcpy of the 800 x 600
// screen measured in this run; it should stay at or below 8 for every tone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "baseline.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "graphics/scene.h"
#include "script/story_frame.h"

namespace torvan {
namespace {

void BM_ComposeFrameFourSprites(benchmark::State& state) {
  QuietHost host;
  Engine e(host, EngineOptions{});
  e.surfaces.create();
  auto& sys = e.vars.sys;
  const int centres[] = {100, 300, 500, 700};
  for (int i = 0; i < 4; ++i) sys[86 + i] = centres[i];
  sys[11] = static_cast<std::int32_t>(state.range(0));  // tone
  sys[13] = 8;
  for (std::size_t i = 0; i < e.surfaces.background.pixels.size(); ++i)
    e.surfaces.background.pixels[i] = std::uint8_t(i * 31 >> 4);
  SceneLayers& l = e.surfaces.layers;
  for (int p = 0; p < 4; ++p) {
    Surface& pic = e.surfaces.spritePicture(p);
    Surface& mask = e.surfaces.spriteMask(p);
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width * 3; ++x) {
        pic.row(y)[x] = std::uint8_t(x + y * p);
        // Opaque in the middle, soft at the sides, clear at the edges, as a figure is.
        const int d = std::abs(x / 3 - 100);
        mask.row(y)[x] = std::uint8_t(d < 60 ? 255 : d < 90 ? (90 - d) * 8 : 0);
      }
    l.positionNames[p] = "B" + std::to_string(p);
    l.positionSlots[p] = p;
  }
  l.spriteCount = 4;
  const double copy = bench::memcpySeconds(bench::kFrameBytes);
  const double seconds = bench::cpuSecondsPerIteration(state, [&] {
    ComposeScene(e.surfaces, spritePlaces(e.vars));
    ApplyTone(e.surfaces.scene, sceneTone(e.vars));
    ComposeScreen(e);
    benchmark::DoNotOptimize(e.surfaces.screen.pixels.data());
    benchmark::ClobberMemory();
  });
  state.counters["x_memcpy"] = seconds / copy;
}
// Every tone: 0 (none), 1 darken, 2 sepia, 3 grey, 4 turned by 180 degrees.
BENCHMARK(BM_ComposeFrameFourSprites)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvan
