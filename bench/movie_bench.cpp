// Movie playback: a movie of 800 x 600 frames through the full-size player and one of
// 400 x 300 frames through the quick player (decode, double, show), on a virtual clock so
// that only the work counts. "x_frame_time" is the CPU time of one frame as a share of
// the 1000/30 ms a 30 fps movie gives it; it must stay well below 1 (0.5 leaves room for
// the rest of the machine). The doubling alone is also measured per kernel set against a
// memcpy of the 800 x 600 screen.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "archive/jpeg_encoder.h"
#include "archive/movie.h"
#include "base/file_io.h"
#include "baseline.h"
#include "core/quiet_host.h"
#include "graphics/frame_double.h"
#include "graphics/movie_player.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

namespace torvan {
namespace {

constexpr int kFrames = 12;

// A painted scene with a lit disc that moves from frame to frame, so that every frame
// is a different picture of ordinary JPEG size.
Surface scene(int w, int h, int frame) {
  Surface s;
  s.resize(w, h);
  const int cx = w / 4 + frame * w / (2 * kFrames), cy = h / 2;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = s.row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const double fx = x / double(w), fy = y / double(h);
      int b = int(90 + 80 * fy + 40 * std::sin(fx * 6.0 + frame * 0.2));
      int g = int(60 + 120 * fx * fy);
      int r = int(200 - 100 * fx + 30 * std::cos(fy * 9.0));
      const int dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy < (h / 5) * (h / 5)) b = 40, g = 190, r = 240;
      p[0] = std::uint8_t(b), p[1] = std::uint8_t(g), p[2] = std::uint8_t(r);
    }
  }
  return s;
}

// The movie written to a file of its own, played from there as from an archive.
class MovieOnDisk {
 public:
  MovieOnDisk(int w, int h) {
    char name[] = "/tmp/torvan-bench-movie-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    std::vector<Bytes> pictures;
    std::vector<MovieFrame> frames(kFrames);
    for (int i = 0; i < kFrames; ++i) pictures.push_back(*encodeJpeg(scene(w, h, i)));
    MovieHeader header;
    header.frameTime = 33;
    header.width = w;
    header.height = h;
    const Bytes entry = *writeMovie(header, frames, pictures, {}, false);
    size_ = std::int64_t(entry.size());
    ok_ = writeFileAtomic(path_, entry).ok();
  }
  ~MovieOnDisk() { std::remove(path_.c_str()); }
  std::unique_ptr<MovieFile> open() const {
    auto f = MovieFile::open(path_, 0, size_, "BENCH");
    return f && ok_ ? std::move(*f) : nullptr;
  }

 private:
  std::string path_;
  std::int64_t size_ = 0;
  bool ok_ = false;
};

void playMovieFrames(benchmark::State& state, int w, int h, bool quick) {
  const MovieOnDisk disk(w, h);
  auto movie = disk.open();
  if (!movie) return state.SkipWithError("cannot write the movie");
  QuietHost host;
  Surfaces surfaces;
  surfaces.create();
  SequenceState flags;
  Archives archives;
  MoviePlay play;
  play.quick = quick;
  const double seconds = bench::cpuSecondsPerIteration(state, [&] {
    playMovie(host, surfaces, flags, archives, *movie, play);
    benchmark::DoNotOptimize(surfaces.window.pixels.data());
  });
  // Each play draws every frame once, and the last picture once more.
  state.counters["x_frame_time"] = seconds / (kFrames + 1) / (1.0 / 30);
  state.counters["ms_per_frame"] = seconds / (kFrames + 1) * 1000;
}

void BM_MovieFullPlayer800x600(benchmark::State& state) {
  playMovieFrames(state, 800, 600, false);
}
BENCHMARK(BM_MovieFullPlayer800x600)->Unit(benchmark::kMillisecond);

void BM_MovieQuickPlayer400x300(benchmark::State& state) {
  playMovieFrames(state, 400, 300, true);
}
BENCHMARK(BM_MovieQuickPlayer400x300)->Unit(benchmark::kMillisecond);

void BM_DoublePicture400x300(benchmark::State& state) {
  const auto set = static_cast<KernelSet>(state.range(0));
  if (!kernelSetSupported(set)) return state.SkipWithError("not supported here");
  Surface32 src, dst;
  src.resize(400, 300);
  for (std::size_t i = 0; i < src.pixels.size(); ++i)
    src.pixels[i] = std::uint32_t(i * 2654435761u);
  dst.resize(800, 600);
  const double copy = bench::memcpySeconds(bench::kFrameBytes);
  const double seconds = bench::cpuSecondsPerIteration(state, [&] {
    doublePicture(src, dst, set);
    benchmark::DoNotOptimize(dst.pixels.data());
    benchmark::ClobberMemory();
  });
  state.counters["x_memcpy"] = seconds / copy;
  state.SetLabel(kernelSetName(set));
}
BENCHMARK(BM_DoublePicture400x300)
    ->Arg(int(KernelSet::Scalar))
    ->Arg(int(KernelSet::Sse2))
    ->Arg(int(KernelSet::Avx2))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvan
