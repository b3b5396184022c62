/*
 * Converts the two global-data files between byte images and memory. Each layout is walked by one
 * template that visits every region at a running byte offset. The reader or writer supplies the
 * action for each region, so offsets follow the sizes of the in-memory arrays. Reading tolerates
 * short images: flags are ORed in only where the image has bytes, and playlist fields past its end
 * come out as 0 or empty names.
 */
#include "save/global_data.h"

#include "base/file_io.h"
#include "base/log.h"
#include "script/variables.h"

namespace torvan {

namespace {

// One routine walks each layout for both directions, so reading and writing cannot
// drift apart.
template <class Vars, class Visit>
void walkFlags(Vars& v, Visit&& visit) {
  std::size_t at = 0;
  auto area = [&](auto& bank) {
    visit(at, std::span(bank.bytes));
    at += bank.bytes.size();
  };
  area(v.evr);
  area(v.pictureSeen);
  area(v.sceneUnlocked);
  area(v.readMarks);
}

template <class Lists, class Visit>
void walkPlaylists(Lists& p, Visit&& visit) {
  std::size_t at = 0;
  for (auto& slot : p.entries)
    for (auto& v : slot) {
      visit.i32(at, v);
      at += 4;
    }
  for (auto& name : p.names) {
    visit.text(at, name);
    at += name.size();
  }
}

struct PlaylistReader {
  ByteSpan data;
  // A value needs all four bytes, so a partial trailing value reads as 0.
  void i32(std::size_t at, std::int32_t& v) { v = at + 4 <= data.size() ? loadI32(&data[at]) : 0; }
  void text(std::size_t at, std::array<char, 64>& t) {
    t.fill(0);
    for (std::size_t i = 0; i < t.size() && at + i < data.size(); ++i) t[i] = char(data[at + i]);
    // The last byte is forced to NUL, so a 64-byte name with no terminator is cut to 63
    // characters.
    t.back() = 0;
  }
};

struct PlaylistWriter {
  Bytes& data;
  // The writer needs data to be kFileBytes long: 10*50*4 + 10*64 = 2640.
  void i32(std::size_t at, std::int32_t v) { storeI32(&data[at], v); }
  void text(std::size_t at, const std::array<char, 64>& t) {
    for (std::size_t i = 0; i < t.size(); ++i) data[at + i] = std::uint8_t(t[i]);
  }
};

}  // namespace

void mergeGlobalFlags(ByteSpan image, Variables& vars) {
  walkFlags(vars, [&](std::size_t at, std::span<std::uint8_t> area) {
    // The flags are ORed, so loading can set a flag but never clear one.
    for (std::size_t i = 0; i < area.size() && at + i < image.size(); ++i)
      area[i] = std::uint8_t(area[i] | image[at + i]);
  });
}

Bytes globalFlagsImage(const Variables& vars) {
  Bytes out(kGlobalFlagsFileBytes, 0);
  walkFlags(vars, [&](std::size_t at, std::span<const std::uint8_t> area) {
    // Each bank is copied at its offset, so all banks must end within kGlobalFlagsFileBytes.
    std::copy(area.begin(), area.end(), out.begin() + std::ptrdiff_t(at));
  });
  return out;
}

void readPlaylists(ByteSpan image, Playlists& out) {
  walkPlaylists(out, PlaylistReader{image});
}

Bytes playlistsImage(const Playlists& in) {
  Bytes data(Playlists::kFileBytes, 0);
  walkPlaylists(in, PlaylistWriter{data});
  return data;
}

Status loadPlaylists(const std::string& path, Playlists& out) {
  out.clear();
  // A missing file counts as success and leaves the lists cleared by clear().
  if (fileMissing(path)) return success();
  // Reading is capped at 1 MiB (1 << 20).
  auto data = readFile(path, 1 << 20);
  if (!data) {
    out.unreadable = true;
    return data.error();
  }
  // The message's 2640 matches kFileBytes.
  if (data->size() != Playlists::kFileBytes)
    warn(path + ": " + std::to_string(data->size()) +
         " bytes instead of 2640; read as far as it goes");
  readPlaylists(*data, out);
  return success();
}

Status savePlaylists(const std::string& path, const Playlists& in) {
  return writeFileAtomic(path, playlistsImage(in));
}

}  // namespace torvan
