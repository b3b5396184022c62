// The blends over a full 800 x 600 frame in every kernel set this machine runs.
// "x_memcpy" is the CPU time as a multiple of one memcpy of the same frame measured in
// this run. The masked blend reads three frames where a copy reads one: in place it
// should stay at or below 2.0; into a frame of its own the destination is also read
// before it is written (the copy's rep movsb avoids that), which adds about half a copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "baseline.h"
#include "graphics/blend.h"

namespace torvan {
namespace {

constexpr int kW = 800, kH = 600;

Surface frame(int seed) {
  Surface s;
  s.resize(kW, kH);
  for (std::size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] = std::uint8_t((i * 7 + std::size_t(seed) * 13) ^ (i >> 9));
  return s;
}

template <typename Body>
void measure(benchmark::State& state, Body body) {
  const auto set = static_cast<KernelSet>(state.range(0));
  if (!kernelSetSupported(set)) {
    state.SkipWithError("kernel set not supported here");
    return;
  }
  const BlendKernels& k = blendKernels(set);
  const double copy = bench::memcpySeconds(bench::kFrameBytes);
  const Surface x = frame(3), y = frame(4), m = frame(5);
  Surface out = frame(6);
  const double seconds = bench::cpuSecondsPerIteration(state, [&] {
    for (int r = 0; r < kH; ++r) body(k, x.row(r), y.row(r), m.row(r), out.row(r));
    benchmark::DoNotOptimize(out.pixels.data());
    benchmark::ClobberMemory();
  });
  state.counters["x_memcpy"] = seconds / copy;
  state.SetLabel(kernelSetName(set));
}

void BM_BlendLevelFrame(benchmark::State& state) {
  measure(state,
          [](const BlendKernels& k, const std::uint8_t* x, const std::uint8_t* y,
             const std::uint8_t*, std::uint8_t* out) { k.level(x, y, out, 100, kW * 3 / 8); });
}

void BM_BlendMaskedFrame(benchmark::State& state) {
  measure(state,
          [](const BlendKernels& k, const std::uint8_t* a, const std::uint8_t* b,
             const std::uint8_t* m, std::uint8_t* out) { k.masked(a, b, m, out, kW * 3 / 8); });
}

// In place, as sprites, window parts and glyphs are drawn: the destination is also the
// first input, so the frame moves through the cache once each way.
void BM_BlendMaskedFrameInPlace(benchmark::State& state) {
  measure(state,
          [](const BlendKernels& k, const std::uint8_t*, const std::uint8_t* b,
             const std::uint8_t* m, std::uint8_t* out) { k.masked(out, b, m, out, kW * 3 / 8); });
}

void sets(benchmark::internal::Benchmark* b) {
  for (KernelSet s : {KernelSet::Scalar, KernelSet::Sse2, KernelSet::Avx2}) b->Arg(int(s));
}

BENCHMARK(BM_BlendLevelFrame)->Apply(sets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendMaskedFrame)->Apply(sets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendMaskedFrameInPlace)->Apply(sets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvan
