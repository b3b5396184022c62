// torvan-tool "sound", run as the separate program users run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "sound/wady.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::TempDir;

// -1 stands for a run that did not exit normally, for example one killed by a signal, so a crash
// never passes for status 1 or 2.
struct ToolRun {
  int status = -1;
  std::string err;
};

// limits: shell commands run first, "ulimit -v 1000000 && " say.
ToolRun tool(const TempDir& dir, const std::string& args, const std::string& limits = "") {
  const std::string errFile = dir.file(".stderr");
  // The command cds into the test's folder so that relative names resolve there, throws stdout
  // away, and sends stderr to a file that is read back as err. The limits run first, in the same
  // shell.
  const std::string command = limits + "cd '" + dir.path() + "' && '" TORVAN_TOOL "' sound " +
                              args + " >/dev/null 2>'" + errFile + "'";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, so WIFEXITED and WEXITSTATUS are needed to get the tool's
  // own exit code out of it.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::readText(errFile)};
}

// Samples are interleaved, one per channel in each frame, so a stereo file holds twice as many
// samples as frames.
struct Wav {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;
};

// A canonical 16-bit PCM WAV file, written here byte by byte.
Bytes wavBytes(const Wav& w) {
  // The RIFF size is 36 + dataSize: the 4 bytes of "WAVE", then 8 + 16 for the fmt chunk, then 8
  // for the data header. For example, 0.1 s of mono at 8000 Hz gives 800 samples, a dataSize of
  // 1600 and a RIFF size of 1636.
  ByteWriter out;
  const auto dataSize = static_cast<std::int32_t>(w.samples.size() * 2);
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("RIFF"), 4));
  out.i32(36 + dataSize);
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("WAVEfmt "), 8));
  // The fmt body is 16 bytes: format 1 (PCM), the channels, the rate, the byte rate (rate *
  // channels * 2, so 88200 for stereo at 22050 Hz), the block align (channels * 2) and 16 bits per
  // sample.
  out.i32(16);
  out.u16(1);
  out.u16(static_cast<std::uint16_t>(w.channels));
  out.i32(w.rate);
  out.i32(w.rate * w.channels * 2);
  out.u16(static_cast<std::uint16_t>(w.channels * 2));
  out.u16(16);
  out.bytes(ByteSpan(reinterpret_cast<const std::uint8_t*>("data"), 4));
  out.i32(dataSize);
  // Each sample goes out as its 16-bit pattern, and parseWav casts it back to int16_t, so negative
  // values survive the round trip.
  for (std::int16_t s : w.samples) out.u16(static_cast<std::uint16_t>(s));
  return out.take();
}

// Reads the fmt and data chunks of a 16-bit PCM WAV file, skipping any others.
Wav parseWav(const Bytes& file) {
  Wav w;
  ByteReader r(file);
  // The first 12 bytes skipped here are the "RIFF" id, its size and "WAVE". Chunks start after
  // them.
  r.seek(12);
  while (r.remaining() >= 8) {
    const std::string id(reinterpret_cast<const char*>(r.bytes(4).data()), 4);
    const auto size = static_cast<std::size_t>(r.i32());
    ByteSpan body = r.bytes(size);
    // A chunk of odd size is followed by one pad byte, and that byte is read here so the next
    // chunk id lines up.
    if (size & 1) r.u8();
    // The format must be PCM (1) and the sample size 16 bits, or the test fails. The channel count
    // sits at offset 2 and the rate at offset 4.
    if (id == "fmt " && body.size() >= 16) {
      EXPECT_EQ(loadU16(body.data()), 1);
      EXPECT_EQ(loadU16(body.data() + 14), 16);
      w.channels = loadU16(body.data() + 2);
      w.rate = loadI32(body.data() + 4);
    } else if (id == "data") {
      // Samples are taken two bytes at a time, so a trailing odd byte is dropped.
      for (std::size_t i = 0; i + 1 < body.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(loadU16(body.data() + i)));
    }
  }
  return w;
}

Wav chord(int channels, int rate, double seconds) {
  Wav w{channels, rate, {}};
  // Frames are truncated from seconds * rate. 5.0 s at 22050 Hz gives 110250 frames, which is
  // 220500 samples in stereo. Channel c plays a sine at 330 + 165c Hz with amplitude 7000.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      w.samples.push_back(static_cast<std::int16_t>(
          std::lround(7000 * std::sin(2 * std::numbers::pi * (330 + 165 * c) * f / rate))));
  return w;
}

// This walks a's samples and indexes b with the same positions, so b must be at least as long as
// a, which is why callers assert equal sizes first.
double maxError(const Wav& a, const Wav& b) {
  double worst = 0;
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    worst = std::max(worst, std::abs(double(a.samples[i]) - b.samples[i]));
  return worst;
}

TEST(ToolSound, WadyEncodeAndDecodeBothCodings) {
  TempDir dir;
  const Wav music = chord(2, 22050, 5.0);
  test::writeBytes(dir.file("music.wav"), wavBytes(music));
  ASSERT_EQ(tool(dir, "encode music.wav -o M01 --coding delta --loop-start 1.5").status, 0);
  auto header = parseWadyHeader(test::readBytes(dir.file("M01")));
  ASSERT_TRUE(header.ok());
  // 1.5 s at 22050 Hz is 33075 frames, and the header is expected to hold twice that, in step with
  // the two channels of this file.
  EXPECT_EQ(header->loopStart, 2 * 33075);
  EXPECT_EQ(header->sampleRate, 22050);

  const Wav effect = chord(1, 11025, 0.5);
  test::writeBytes(dir.file("se.wav"), wavBytes(effect));
  ASSERT_EQ(tool(dir, "encode se.wav -o SSE01 --coding runs").status, 0);

  // The coding is recognised from the header when not given.
  for (auto [entry, original] : {std::pair{"M01", &music}, std::pair{"SSE01", &effect}}) {
    const std::string out = std::string(entry) + ".wav";
    ToolRun run = tool(dir, std::string("decode ") + entry + " -o " + out);
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav back = parseWav(test::readBytes(dir.file(out)));
    EXPECT_EQ(back.channels, original->channels);
    EXPECT_EQ(back.rate, original->rate);
    ASSERT_EQ(back.samples.size(), original->samples.size());
    // Both codings may lose detail: up to 700 of error is allowed against the chord's 7000
    // amplitude.
    EXPECT_LT(maxError(*original, back), 700) << entry;
  }
}

TEST(ToolSound, VoiceEncodeAndDecode) {
  TempDir dir;
  test::writeBytes(dir.file("v.wav"), wavBytes(chord(1, 22050, 0.8)));
  ASSERT_EQ(tool(dir, "encode-voice v.wav -o V001.ogg --quality 0.2").status, 0);
  ToolRun run = tool(dir, "decode V001.ogg -o back.wav");
  ASSERT_EQ(run.status, 0) << run.err;
  const Wav back = parseWav(test::readBytes(dir.file("back.wav")));
  EXPECT_EQ(back.rate, 22050);
  // 0.8 s of mono at 22050 Hz is 17640 samples, and the voice must decode to exactly that length.
  EXPECT_EQ(back.samples.size(), 17640u);
}

TEST(ToolSound, ExitStatuses) {
  TempDir dir;
  test::writeBytes(dir.file("x.wav"), wavBytes(chord(1, 8000, 0.1)));
  test::writeText(dir.file("junk"), "not a sound at all, but long enough to have a header...");
  // Help exits with 0, usage errors exit with 2 (no command, an unknown command, a missing or
  // unknown coding, a loop start with the runs coding), and failures of the input itself exit with
  // 1: a 9 s loop start in a 0.1 s file, a missing file, or a file that is not a sound.
  const std::pair<const char*, int> cases[] = {
      {"--help", 0},
      {"encode --help", 0},
      {"", 2},
      {"transcode x.wav", 2},
      {"encode x.wav -o y", 2},  // no coding
      {"encode x.wav -o y --coding lzw", 2},
      {"encode x.wav -o y --coding runs --loop-start 1", 2},
      {"encode x.wav -o y --coding delta --loop-start 9", 1},  // past the end
      {"encode missing.wav -o y --coding delta", 1},
      {"decode junk -o z.wav", 1},
  };
  for (auto [args, status] : cases) EXPECT_EQ(tool(dir, args).status, status) << args;
}

// ulimit -v counts kilobytes, so the tool runs with about 1 GB of address space. If it set aside
// the 2 GB the header claims, it would be killed and the status would be -1 instead of 1.
TEST(ToolSound, ALengthTheFileCannotHoldIsRefusedWithoutRoomSetAsideForIt) {
  TempDir dir;
  // A FLAC stream header alone that claims a billion mono 16-bit samples (2 GB).
  Bytes flac = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x10, 0, 0x10, 0};
  flac.resize(flac.size() + 6);  // frame sizes unknown
  // The 64-bit word keeps 44100 in its top 20 bits and the sample count in its low bits. The loop
  // writes it most significant byte first.
  const std::uint64_t info = std::uint64_t{44100} << 44 | std::uint64_t{15} << 36 | 1'000'000'000;
  for (int shift = 56; shift >= 0; shift -= 8) flac.push_back(std::uint8_t(info >> shift));
  flac.resize(flac.size() + 16);  // no MD5
  test::writeBytes(dir.file("claims.flac"), flac);
  ToolRun run = tool(dir, "encode claims.flac -o y --coding delta", "ulimit -v 1000000 && ");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("claims.flac"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace torvan
