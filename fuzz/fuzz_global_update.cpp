// Arbitrary bytes as the global data files in a running game's save folder, read as at
// start-up and merged and written as by every save, load and close: never a crash, the
// flags on disk and in memory only ever gain bits, "save0.dat" ends as the merged image
// and "kaiso.dat" as the playlists read from it, and a second update changes nothing.
// Byte 0: bit 0 puts a "save0.dat" there, bit 1 a "kaiso.dat"; bytes 1 and 2 give the
// size of "save0.dat" (little-endian), the rest is "kaiso.dat".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "fuzz_check.h"
#include "save/global_data.h"
#include "save/global_update.h"
#include "scenario_game.h"

namespace {

using namespace torvan;

void put(const std::string& path, bool present, ByteSpan bytes) {
  if (present)
    check(writeFileAtomic(path, bytes).ok());
  else
    check(removeFile(path).ok());
}

Bytes contents(const std::string& path) {
  auto data = readFile(path);
  check(data.ok());
  return std::move(*data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every run writes the files through fsync, which costs nothing in memory.
  static test::ScenarioGame game("fuzz-globalupdate", test::scenarioBytes(">A\ntext\n\\\n"),
                                 std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  Engine& e = *game.engine;
  if (size < 3) return 0;
  const bool haveFlags = data[0] & 1, haveLists = data[0] & 2;
  const ByteSpan rest(data + 3, size - 3);
  const ByteSpan flags = rest.first(std::min<std::size_t>(loadU16(data + 1), rest.size()));
  const ByteSpan lists = rest.subspan(flags.size());
  const std::string flagsPath = e.savePath("save0.dat"), listsPath = e.savePath("kaiso.dat");
  put(flagsPath, haveFlags, flags);
  put(listsPath, haveLists, lists);

  // What the play so far set in memory: a persistent flag and a read mark.
  e.vars.evr.clear();
  e.vars.pictureSeen.clear();
  e.vars.sceneUnlocked.clear();
  e.vars.readMarks.clear();
  e.vars.evr.set(7, true);
  e.vars.readMarks.set(100, true);
  e.playlists = Playlists{};
  (void)loadPlaylists(listsPath, e.playlists);
  check(!e.playlists.unreadable);
  for (const auto& name : e.playlists.names)
    check(std::find(name.begin(), name.end(), 0) != name.end());

  check(UpdateGlobalData(e));
  const Bytes flagsNow = contents(flagsPath);
  check(flagsNow == globalFlagsImage(e.vars));
  check(e.vars.evr.get(7));
  // A missing file is how a player starts over with unread text.
  check(e.vars.readMarks.get(100) == haveFlags);
  if (haveFlags)
    for (std::size_t i = 0; i < std::min(flags.size(), flagsNow.size()); ++i)
      check((flagsNow[i] & flags[i]) == flags[i]);
  const Bytes listsNow = contents(listsPath);
  check(listsNow == playlistsImage(e.playlists));

  check(UpdateGlobalData(e));
  check(contents(flagsPath) == flagsNow && contents(listsPath) == listsNow);
  return 0;
}
