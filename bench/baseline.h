// The yardsticks the benchmarks divide by, measured in the same process and in the same
// clock as the work they judge: this thread's CPU time, so that other programs on a
// shared machine count against neither side of a ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

namespace torvan::bench {

inline double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Mean CPU seconds of one memcpy of `bytes` between two buffers of their own, over
// about a third of a second.
inline double memcpySeconds(std::size_t bytes) {
  std::vector<unsigned char> from(bytes, 1), to(bytes, 2);
  long runs = 0;
  const double start = cpuSeconds();
  double now = start;
  do {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++runs;
    now = cpuSeconds();
  } while (now - start < 0.3);
  return (now - start) / double(runs);
}

// One 800 x 600 frame of 24-bit pixels.
inline constexpr std::size_t kFrameBytes = 800 * 600 * 3;

// Runs the benchmark loop and returns the mean CPU seconds per iteration.
template <typename Body>
double cpuSecondsPerIteration(benchmark::State& state, Body body) {
  const double start = cpuSeconds();
  for (auto _ : state) body();
  return (cpuSeconds() - start) / double(state.iterations());
}

}  // namespace torvan::bench
