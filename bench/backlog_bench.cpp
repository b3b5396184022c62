// One redraw of the backlog viewer against the 30 ms idle pass it must fit in: the
// darkened backdrop copied into the back buffer, 29 rows of 34 kanji and kana drawn over
// it in the message face, and the frame presented. The counter "of_idle_pass" is the
// share of one 30 ms pass the redraw takes.
#include <benchmark/benchmark.h>

#include <string>

#include "base/sjis.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "modes/backlog_mode.h"
#include "text/backlog.h"

namespace torvan {
namespace {

constexpr double kIdlePassSeconds = 0.030;

std::string sjis(const char* utf8) {
  auto r = utf8ToSjis(utf8);
  return r.ok() ? *r : std::string();
}

void BM_BacklogRedraw(benchmark::State& state) {
  QuietHost host;
  Engine e(host, EngineOptions{});
  e.surfaces.create();
  e.glyphs.font.open(sjis("ＭＳ 明朝"), 24, false);
  for (std::size_t i = 0; i < e.surfaces.scene.pixels.size(); ++i)
    e.surfaces.scene.pixels[i] = std::uint8_t(i * 31 >> 4);
  // A full log of long lines, as a wordy scene leaves it.
  const std::string line =
      sjis("霧の向こうに灯がひとつ揺れていた。誰かが呼んでいる気がして、私は足");
  for (int i = 0; i < 200; ++i) {
    for (std::size_t c = 0; c + 1 < line.size(); c += 2) e.log.append(line.substr(c, 2));
    e.log.endLine();
  }
  e.vars.sys[sys::kWindowAllowed] = 1;
  if (!OpenBacklog(e)) {
    state.SkipWithError("the backlog did not open");
    return;
  }
  for (auto _ : state) {
    DrawBacklog(e.text());
    benchmark::DoNotOptimize(e.surfaces.window.pixels.data());
  }
  state.counters["of_idle_pass"] =
      benchmark::Counter(kIdlePassSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_BacklogRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvan
