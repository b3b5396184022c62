// The player at the size of a large title (`make fullsize`: 400 scenarios, 60,000
// voices, 2,000 pictures, 80,000 read marks) against the demo, measured side by side in
// the same run: reading every archive index, finding a voice in the largest voice
// archive, writing and merging the global data, and a quick save and load in the middle
// of the story. "x_demo" is the full-size figure over the demo's; the save figures are
// also given as the share of the 30 ms idle pass the game stops for ("of_idle_pass").
// Without build/fullsize/ the benchmarks say so and measure nothing.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "baseline.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "save/global_update.h"
#include "save/slots.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

namespace fs = std::filesystem;

constexpr double kIdlePassSeconds = 0.030;
const std::string kDemo = TORVAN_DEMO_GAME;
const std::string kFullSize = TORVAN_FULLSIZE_GAME;

bool haveFullSize(benchmark::State& state) {
  if (fs::exists(kFullSize + "/qz_data.tvn")) return true;
  state.SkipWithError("no full-size game: run make fullsize");
  return false;
}

template <class Body>
double wallSecondsPer(int rounds, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

std::size_t heapInUse() {
  return mallinfo2().uordblks;
}

std::size_t entries(const Archives& a) {
  std::size_t n = 0;
  for (const ArchiveIndex& i : a.script) n += i.names.size();
  for (const ArchiveIndex& i : a.gra) n += i.names.size();
  for (const ArchiveIndex& i : a.wav) n += i.names.size();
  for (const ArchiveIndex& i : a.se) n += i.names.size();
  for (const ArchiveIndex& i : a.ogg) n += i.names.size();
  for (const ArchiveIndex& i : a.anim) n += i.names.size();
  return n + a.gjp.names.size() + a.bgm.names.size();
}

void openAll(Archives& a, const std::string& dir) {
  a.openScriptArchives(dir);
  a.openArchives(dir, "");
}

// Every index of the game folder read, as at start-up; "heap_per_entry" is what the
// indexes hold in memory per entry, names included.
void BM_FullSizeIndexes(benchmark::State& state) {
  if (!haveFullSize(state)) return;
  for (auto _ : state) {
    Archives a;
    openAll(a, kFullSize);
    benchmark::DoNotOptimize(a.gra[0].n);
  }
  const std::size_t before = heapInUse();
  auto kept = std::make_unique<Archives>();
  openAll(*kept, kFullSize);
  const std::size_t held = heapInUse() - before;
  const double full = wallSecondsPer(5, [] {
    Archives a;
    openAll(a, kFullSize);
  });
  const double demo = wallSecondsPer(50, [] {
    Archives a;
    openAll(a, kDemo);
  });
  state.counters["entries"] = double(entries(*kept));
  state.counters["heap_mb"] = double(held) / (1024.0 * 1024.0);
  state.counters["heap_per_entry"] = double(held) / double(entries(*kept));
  state.counters["demo_ms"] = demo * 1e3;
  state.counters["x_demo"] = full / demo;
}
BENCHMARK(BM_FullSizeIndexes)->UseRealTime()->Unit(benchmark::kMillisecond);

// One voice found in the largest voice archive (hits and misses mixed, in mixed case)
// against the same look-ups in the demo's voice archive.
void BM_FullSizeFindVoice(benchmark::State& state) {
  if (!haveFullSize(state)) return;
  Archives full, demo;
  openAll(full, kFullSize);
  openAll(demo, kDemo);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 10 == 9 ? "x%05d" : "v%05d", 1 + i * 22);
    names.push_back(name);
  }
  auto lookups = [&names](const ArchiveIndex& index) {
    return wallSecondsPer(200, [&] {
      for (const std::string& n : names) benchmark::DoNotOptimize(FindEntry(index, n));
    });
  };
  for (auto _ : state)
    for (const std::string& n : names) benchmark::DoNotOptimize(FindEntry(full.ogg[0], n));
  state.SetItemsProcessed(state.iterations() * std::int64_t(names.size()));
  const double f = lookups(full.ogg[0]), d = lookups(demo.ogg[0]);
  state.counters["entries"] = double(full.ogg[0].names.size());
  state.counters["find_ns"] = f / double(names.size()) * 1e9;
  state.counters["x_demo"] = f / d;
}
BENCHMARK(BM_FullSizeFindVoice)->Unit(benchmark::kMicrosecond);

// A game started in a save folder of its own, holding global data in which every line
// of the story is read (the full-size game's fullsize-read/), standing in the middle of
// the story at its first page.
struct Played {
  std::string dir;
  QuietHost host;
  std::unique_ptr<Engine> engine;

  Played(const std::string& game, const std::string& middle)
      : dir((fs::temp_directory_path() / ("torvan-fullsize-bench-" + std::to_string(getpid())))
                .string()) {
    fs::remove_all(dir);
    fs::create_directories(dir + "/save");
    const fs::path read = game + "-read/save0.dat";
    if (fs::exists(read)) fs::copy_file(read, dir + "/save/save0.dat");
    EngineOptions o;
    o.gameDir = game;
    o.saveDir = dir + "/save";
    o.settingsFile = dir + "/HOLVA.ini";
    o.seed = 1;
    engine = std::make_unique<Engine>(host, o);
    engine->formCreate();
    for (int i = 0; i < 40; ++i) engine->idlePass();
    if (!middle.empty()) {
      engine->script.setCurrentName(middle);
      LoadScenario(*engine, middle, ScenarioTarget::Story);
      for (int i = 0; i < 80; ++i) engine->idlePass();
    }
  }
  ~Played() {
    engine.reset();
    fs::remove_all(dir);
  }
};

// The global data written and merged with every read mark set: each round reads one
// more mark, so that every update has something new to write.
// The file is the same 10,880 bytes whatever the game, so "x_demo" shows what the marks
// themselves cost; most of the wall time is the disk making the write durable.
void BM_FullSizeGlobalWrite(benchmark::State& state) {
  if (!haveFullSize(state)) return;
  auto readOneMore = [](Engine& e, std::size_t& next) {
    auto& marks = e.vars.readMarks;
    while (next < 81920 && marks.get(next)) ++next;
    if (next < 81920) marks.set(next, true);
  };
  double demo = 0;
  {
    Played d(kDemo, "");
    std::size_t next = 0;
    demo = wallSecondsPer(30, [&] {
      readOneMore(*d.engine, next);
      UpdateGlobalData(*d.engine);
    });
  }
  Played g(kFullSize, "");
  auto& marks = g.engine->vars.readMarks;
  std::size_t next = 0;
  double cpu = 0;
  for (auto _ : state) {
    readOneMore(*g.engine, next);
    const double start = bench::cpuSeconds();
    benchmark::DoNotOptimize(UpdateGlobalData(*g.engine));
    cpu += bench::cpuSeconds() - start;
  }
  state.counters["cpu_ms"] = cpu / double(state.iterations()) * 1e3;
  state.counters["demo_ms"] = demo * 1e3;
  state.counters["x_demo"] = benchmark::Counter(
      demo, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::size_t set = 0;
  for (std::size_t m = 0; m <= 80000; ++m) set += marks.get(m);
  state.counters["read_marks"] = double(set);
}
BENCHMARK(BM_FullSizeGlobalWrite)->UseRealTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void reportSaves(benchmark::State& state, double demoSeconds) {
  state.counters["of_idle_pass"] =
      benchmark::Counter(kIdlePassSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
  state.counters["demo_ms"] = demoSeconds * 1e3;
}

// Quick save (slot 99) and quick load in the middle chapter of the full-size story,
// against the same in the demo at its first page.
void BM_FullSizeQuickSave(benchmark::State& state) {
  if (!haveFullSize(state)) return;
  double demo = 0;
  {
    Played d(kDemo, "");
    demo = wallSecondsPer(20, [&] { QuickSave(*d.engine); });
  }
  Played g(kFullSize, "C180");
  for (auto _ : state) benchmark::DoNotOptimize(QuickSave(*g.engine));
  reportSaves(state, demo);
}
BENCHMARK(BM_FullSizeQuickSave)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FullSizeQuickLoad(benchmark::State& state) {
  if (!haveFullSize(state)) return;
  double demo = 0;
  {
    Played d(kDemo, "");
    QuickSave(*d.engine);
    demo = wallSecondsPer(20, [&] { quickLoad(*d.engine); });
  }
  Played g(kFullSize, "C180");
  QuickSave(*g.engine);
  for (auto _ : state) benchmark::DoNotOptimize(quickLoad(*g.engine));
  reportSaves(state, demo);
}
BENCHMARK(BM_FullSizeQuickLoad)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvan
