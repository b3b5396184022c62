/*
 * These tests exercise the Ogg Vorbis decoding path, covering the trimming rule of
 * playableOggSamples on its own and whole streams made by encodeOggVorbis and read back by
 * DecodeOggEntry. For those streams they check the format, the length after trimming and how close
 * the samples stay to the input. They also show that empty data, random bytes and random bytes
 * behind an "OggS" mark are refused with the entry name in the error. Streams cut short or damaged
 * in place must either be refused or decode to no more than the whole stream gives, still in
 * stereo.
 */
#include "sound/ogg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "sound/ogg_encoder.h"

namespace torvan {
namespace {

using Samples = std::vector<std::int16_t>;

// `toneSeconds` of a 440 Hz tone, then digital silence up to `seconds`.
Pcm toneThenSilence(int channels, int rate, double toneSeconds, double seconds) {
  // Samples are interleaved, with every channel of a frame holding the same value. An amplitude of
  // 9000 stays inside the int16 range. For example, 2 channels at 22050 Hz for 1 s gives 44100
  // samples.
  Pcm pcm;
  pcm.format = WaveFormat::pcm16(channels, rate);
  const auto frames = static_cast<std::size_t>(seconds * rate);
  const auto tone = static_cast<std::size_t>(toneSeconds * rate);
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      pcm.samples.push_back(f < tone ? static_cast<std::int16_t>(std::lround(
                                           9000 * std::sin(2 * std::numbers::pi * 440 * f / rate)))
                                     : 0);
  return pcm;
}

// From the cases: with twelve samples and the last nonzero one at index 8, 10 play, while with
// only the first three nonzero, 6 play, which is half of twelve. An all-zero input of eight keeps
// 4, one sample keeps 1, and an empty input keeps 0.
TEST(OggTrim, DropsTrailingZeroWordsDownToHalf) {
  struct Case {
    Samples in;
    std::size_t played;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8}, 8},               // nothing to trim
      {{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}, 6},   // zero words dropped
      {{1, 2, 3, 4, 5, 6, 0, 0, 5, 0, 0, 0}, 10},  // the last nonzero word plays whole
      {{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6},   // but never below half
      {{0, 0, 0, 0, 0, 0, 0, 0}, 4},
      {{7}, 1},
      {{}, 0},
  };
  // The input size is printed to tell the failing case apart.
  for (const Case& c : cases) EXPECT_EQ(playableOggSamples(c.in), c.played) << c.in.size();
}

TEST(OggDecode, VoiceMadeWithTheEncoderDecodesAndTrims) {
  struct Case {
    int channels;
    int rate;
    double tone;
  };
  // The two 0.6 s cases have tones longer than half the second, so trimming stops at the tone's
  // end. In the 0.1 s case the half-length floor sets the length instead.
  for (Case c : {Case{1, 44100, 0.6}, Case{2, 22050, 0.6}, Case{1, 22050, 0.1}}) {
    const Pcm in = toneThenSilence(c.channels, c.rate, c.tone, 1.0);
    auto ogg = encodeOggVorbis(in, 0.4f);
    ASSERT_TRUE(ogg.ok()) << ogg.error().text();
    // The file and entry names label any error; the test on bad data checks the entry.
    auto out = DecodeOggEntry(*ogg, "qz_ogg1.tvn", "V001");
    ASSERT_TRUE(out.ok()) << out.error().text();
    EXPECT_EQ(out->format, WaveFormat::pcm16(c.channels, c.rate));

    // The silent second half is dropped; a short tone still plays half the voice.
    const double seconds = static_cast<double>(out->frames()) / c.rate;
    if (c.tone > 0.5) {
      // The trimmed end may lie a little past the tone's end, but no more than 10 ms before it.
      EXPECT_GT(seconds, c.tone - 0.01);
      EXPECT_LT(seconds, c.tone + 0.05);
    } else {
      EXPECT_NEAR(seconds, 0.5, 0.001);
    }
    // And what plays is the tone: lossy, but close.
    double signal = 0, error = 0;
    // Only the first 0.09 s is compared, which lies inside every case's tone (the shortest is 0.1
    // s). It is counted in interleaved samples, hence the factor of channels.
    const std::size_t toneSamples = static_cast<std::size_t>(0.09 * c.rate) * c.channels;
    for (std::size_t i = 0; i < toneSamples; ++i) {
      signal += double(in.samples[i]) * in.samples[i];
      error += std::pow(double(in.samples[i]) - out->samples[i], 2);
    }
    // This is the signal-to-error ratio in dB. An error power of one thirtieth of the signal gives
    // about 14.8 dB and would fail.
    EXPECT_GT(10 * std::log10(signal / error), 15.0) << c.channels << " " << c.rate;
  }
}

TEST(OggDecode, BadDataIsAnErrorOrACleanCut) {
  std::mt19937 rng(1);
  Bytes noise(4000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  Bytes fakePage = noise;
  // The random bytes start with "OggS" so that the decoder gets past the page mark before it meets
  // the noise.
  fakePage[0] = 'O', fakePage[1] = 'g', fakePage[2] = 'g', fakePage[3] = 'S';
  for (const Bytes& bad : {Bytes{}, noise, fakePage}) {
    auto r = DecodeOggEntry(bad, "qz_ogg2.tvn", "BAD");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().entry, "BAD");
  }

  const Pcm in = toneThenSilence(2, 22050, 1.0, 1.0);
  auto ogg = encodeOggVorbis(in);
  ASSERT_TRUE(ogg.ok());
  auto whole = DecodeOggEntry(*ogg);
  ASSERT_TRUE(whole.ok());
  // Cut short or damaged in the middle: refused, or decoded as far as it goes.
  for (std::size_t size = 0; size < ogg->size(); size += ogg->size() / 23 + 1) {
    Bytes part(ogg->begin(), ogg->begin() + static_cast<std::ptrdiff_t>(size));
    // Whatever the decoder writes to stderr while handling broken data is captured and thrown
    // away.
    testing::internal::CaptureStderr();
    auto r = DecodeOggEntry(part);
    testing::internal::GetCapturedStderr();
    if (r.ok()) {
      EXPECT_LE(r->samples.size(), whole->samples.size()) << size;
    }
    Bytes damaged = *ogg;
    // The 64 bytes from the cut point onwards are XORed with 0x5A, stopping at the stream's end.
    for (std::size_t i = size; i < std::min(size + 64, damaged.size()); ++i) damaged[i] ^= 0x5A;
    testing::internal::CaptureStderr();
    auto d = DecodeOggEntry(damaged);
    testing::internal::GetCapturedStderr();
    if (d.ok()) {
      EXPECT_EQ(d->channels(), 2);
    }
  }
}

}  // namespace
}  // namespace torvan
