#include "wav_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace torvan::tool {

namespace {

// Reads an opened file whole and closes it.
Result<Pcm> readOpened(SNDFILE* file, const SF_INFO& info, const std::string& path) {
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{file};
  if (info.channels != 1 && info.channels != 2)
    return Error{path, "", std::to_string(info.channels) + " channels; only mono and stereo"};
  if (info.samplerate <= 0) return Error{path, "", "no sample rate"};
  if (info.frames < 0 || static_cast<std::uint64_t>(info.frames) * info.channels >
                             std::uint64_t{std::numeric_limits<std::int32_t>::max()} / 2)
    return Error{path, "", "too long for the player's sound formats"};
  Pcm pcm;
  pcm.format = WaveFormat::pcm16(info.channels, info.samplerate);
  // The length in the header only bounds the read: a file of a few bytes may claim a
  // billion frames (a FLAC header does), so the samples grow as they are decoded.
  constexpr sf_count_t kBlockFrames = 1 << 16;
  std::vector<std::int16_t>& out = pcm.samples;
  sf_count_t frames = 0;
  while (frames < info.frames) {
    const sf_count_t want = std::min(kBlockFrames, info.frames - frames);
    out.resize(static_cast<std::size_t>(frames + want) * info.channels);
    const sf_count_t got = sf_readf_short(file, out.data() + frames * info.channels, want);
    frames += std::max<sf_count_t>(got, 0);
    if (got != want) break;
  }
  if (frames != info.frames)
    return Error{path, "", "read failed: " + std::string(sf_strerror(file))};
  return pcm;
}

// libsndfile's callbacks over a file in memory.
struct MemoryFile {
  ByteSpan data;
  sf_count_t pos = 0;
};

sf_count_t memoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->data.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->data.size());
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
  // As on a file: anywhere from the start on, also past the end (reads there get nothing).
  if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
  m->pos = base + offset;
  return m->pos;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t size = static_cast<sf_count_t>(m->data.size());
  const sf_count_t left = m->pos < size ? size - m->pos : 0;
  const sf_count_t n = count < 0 ? 0 : count < left ? count : left;
  if (n > 0) std::memcpy(out, m->data.data() + m->pos, static_cast<std::size_t>(n));
  m->pos += n;
  return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t memoryTell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

}  // namespace

Result<Pcm> readWav(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return Error{path, "", std::string("cannot read: ") + sf_strerror(nullptr)};
  return readOpened(file, info, path);
}

Result<Pcm> decodeWav(ByteSpan data, const std::string& file) {
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  MemoryFile source{data};
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&io, SFM_READ, &info, &source);
  if (!opened) return Error{file, "", std::string("cannot read: ") + sf_strerror(nullptr)};
  return readOpened(opened, info, file);
}

}  // namespace torvan::tool
