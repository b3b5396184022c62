// WADY entries from arbitrary bytes through every decoder: no read past the input, no
// output past decodedSize, no allocation beyond what the input can fill, and a stream
// decoded in pieces equals the stream decoded whole. An entry does not say how it is
// coded (the archive it sits in does), so the first byte picks the decoder: 0 the run
// coding of effects, 1 animation sound, 2 streamed music (both byte deltas).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_check.h"
#include "sound/wady.h"

namespace {

using namespace torvan;

void effect(ByteSpan entry) {
  auto decoded = DecodeWadyEffect(entry, "fuzz", "SE");
  if (!decoded.ok()) return;
  auto h = parseWadyHeader(entry);
  check(h.ok() && decoded->samples.size() <= std::size_t(std::max(h->decodedSize, 0)) / 2);
  check(decoded->format.isPlayablePcm16());
}

void oneShot(ByteSpan entry) {
  auto shot = DecodeWadyOneShot(entry, "fuzz", "ANIM");
  if (!shot.ok()) return;
  auto h = parseWadyHeader(entry);
  check(h.ok() && shot->samples.size() <= std::size_t(std::max(h->decodedSize, 0)) / 2);
  check(shot->samples.size() <= entry.size() - kWadyHeaderSize);
}

void stream(ByteSpan entry) {
  auto stream = decodeWadyStream(entry, "fuzz", "M01");
  if (!stream.ok()) return;
  auto h = parseWadyHeader(entry);
  check(h.ok());
  const int ch = h->channels;
  const std::size_t frames = stream->samples.size() / ch;
  // The same codes in two pieces, split at a point taken from the input.
  const std::size_t split = frames ? entry.back() % (frames + 1) : 0;
  std::vector<std::int16_t> pieces(stream->samples.size());
  WadyPredictor p;
  const ByteSpan codes = entry.subspan(kWadyHeaderSize);
  std::size_t done = DecodeWadyDeltas(codes, pieces, h->scale, p, ch, split);
  done += DecodeWadyDeltas(codes.subspan(done * ch), std::span(pieces).subspan(done * ch), h->scale,
                           p, ch, frames - done);
  check(done == frames && pieces == stream->samples);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ByteSpan entry(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      effect(entry);
      break;
    case 1:
      oneShot(entry);
      break;
    default:
      stream(entry);
  }
  // A bare run block into a small buffer, as one channel of a stereo buffer.
  std::vector<std::int16_t> out(301);
  WadyRunResult r = DecodeWadyRuns(entry, out, 2);
  check(r.written <= 151);
  return 0;
}
