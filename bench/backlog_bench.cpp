// One redraw of the backlog viewer against the 30 ms idle pass it must fit in: the
// darkened backdrop copied into the back buffer, 29 rows of 34 kanji and kana drawn over
// it in the message face, and the frame presented. The counter "of_idle_pass" is the
// share of one 30 ms pass the redraw takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "base/sjis.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "modes/backlog_mode.h"
#include "text/backlog.h"
#include "text/translated_log.h"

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

// Finding the translation of each line of a full log in a pack the size of a whole game
// (66,285 text lines, as the full-size game has), as the backlog does when it opens: the
// pack's lines by their logged text are made the first time and kept after that. The
// loop times an opening with them kept; "first_ms" is the first opening, which makes them.
void BM_TranslatedBacklogLines(benchmark::State& state) {
  constexpr int kPackLines = 66285;
  TranslationPack pack;
  const std::string kanji = "霧の向こうに灯がひとつ揺れていた。誰かが呼んでいる";
  for (int i = 0; i < kPackLines; ++i) {
    CatalogEntry& entry = pack.lines[{"S" + std::to_string(i / 200), i % 200}];
    entry.original = kanji + std::to_string(i) + "▼";
    entry.translation = "A light swayed beyond the mist, line " + std::to_string(i) + ".";
  }
  // The last 200 lines read, each as the log keeps it.
  TextLog log;
  for (int i = kPackLines - 200; i < kPackLines; ++i) {
    const std::string line = sjis((kanji + std::to_string(i)).c_str());
    for (std::size_t c = 0; c < line.size();) {
      const std::size_t len = isSjisLead(static_cast<unsigned char>(line[c])) ? 2 : 1;
      log.append(line.substr(c, len));
      c += len;
    }
    log.endLine();
  }
  const NameSource names = [](int) { return std::string("蒼真"); };
  std::optional<LoggedEntries> kept;
  const auto first = std::chrono::steady_clock::now();
  std::size_t translated = 0;
  for (const LogLine& l : translatedLog(log, pack, keptLoggedEntries(kept, pack, names)))
    translated += !l.translation.empty();
  const double firstMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  if (translated == 0) {
    state.SkipWithError("no line of the log was found in the pack");
    return;
  }
  for (auto _ : state) {
    auto lines = translatedLog(log, pack, keptLoggedEntries(kept, pack, names));
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["first_ms"] = firstMs;
  state.counters["lines_found"] = double(translated);
}
BENCHMARK(BM_TranslatedBacklogLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvan
