// Arbitrary bytes as the sound file the tool encodes from (a WAV, or anything libsndfile
// reads): refused with an error or read, never a crash, and no allocation beyond the
// limit the reader promises. What it reads is mono or stereo 16-bit samples at a rate,
// whole frames only, and the samples written as a plain 16-bit WAV read back the same.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/log.h"
#include "fuzz_check.h"
#include "wav_file.h"

namespace {

using namespace torvan;

Bytes plainWav(const Pcm& pcm) {
  const auto dataBytes = static_cast<std::int32_t>(pcm.samples.size() * 2);
  ByteWriter out;
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("RIFF"), 4));
  out.i32(36 + dataBytes);
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("WAVEfmt "), 8));
  out.i32(WaveFormat::kSize);
  pcm.format.store(out);
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("data"), 4));
  out.i32(dataBytes);
  for (std::int16_t s : pcm.samples) out.u16(static_cast<std::uint16_t>(s));
  return out.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pcm = tool::decodeWav(ByteSpan(data, size), "fuzz.wav");
  if (!pcm) {
    // Dropped while fuzzing; a seed that does not read fails its test.
    warn(pcm.error());
    return 0;
  }
  check(pcm->format.isPlayablePcm16());
  check(pcm->samples.size() % pcm->format.channels == 0);
  check(pcm->samples.size() <= std::size_t{std::numeric_limits<std::int32_t>::max()} / 2);

  auto again = tool::decodeWav(plainWav(*pcm), "again.wav");
  check(again.ok() && again->format == pcm->format && again->samples == pcm->samples);
  return 0;
}
