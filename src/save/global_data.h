// The two files of the player's global data, beside the save slots.
//
// "save0.dat", 10880 bytes: flag areas that only ever grow; bit n of an area is bit
// (n & 7) of byte (n >> 3).
//   0      128    EVR bank: the persistent flags E000..E999 (1024 bits)
//   128    256    picture-seen flags: bit i once picture i of the gallery list was shown
//   384    256    recollection-unlock flags: bit i once the scenario of recollection-list
//                 line i was loaded
//   640    10240  read marks: bit n once "mark " n ran (0..80000)
//
// "kaiso.dat", 2640 bytes: the player's recollection playlists.
//   0      2000   10 slots x 50 i32: recollection-list line numbers, each list ending at
//                 its first 0
//   2000   640    10 x 64 bytes: NUL-terminated slot names (empty: the default name)
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

struct Variables;

inline constexpr std::size_t kGlobalFlagsFileBytes = 10880;

// ORs the flag areas of a "save0.dat" image into the variables: a flag set on disk stays
// set. An image of another size is used as far as it goes (the caller warns).
void mergeGlobalFlags(ByteSpan image, Variables& vars);
// The "save0.dat" image of the variables' flag areas.
Bytes globalFlagsImage(const Variables& vars);

struct Playlists {
  static constexpr int kSlots = 10;
  static constexpr int kEntries = 50;
  static constexpr std::size_t kFileBytes = 2640;

  std::array<std::array<std::int32_t, kEntries>, kSlots> entries{};
  std::array<std::array<char, 64>, kSlots> names{};
  // "kaiso.dat" exists but could not be read: writing memory over it would lose the
  // player's lists, so it is left alone for the run.
  bool unreadable = false;

  void clear() {
    for (auto& e : entries) e.fill(0);
    for (auto& n : names) n.fill(0);
  }
};

// Reads a "kaiso.dat" image as far as it goes; every name comes out NUL-terminated.
void readPlaylists(ByteSpan image, Playlists& out);
Bytes playlistsImage(const Playlists& in);

// Reads "kaiso.dat" when it exists (a missing file leaves the playlists empty; the
// first global-data update writes it). A file of the wrong size is read as far as it
// goes and warned about; one that cannot be read marks the playlists unreadable.
Status loadPlaylists(const std::string& path, Playlists& out);
Status savePlaylists(const std::string& path, const Playlists& in);

}  // namespace torvan
