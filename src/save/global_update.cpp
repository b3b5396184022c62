#include "save/global_update.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "core/engine.h"
#include "save/global_data.h"

namespace torvan {

namespace {

// No sane "save0.dat" comes near this; a bigger file is refused before it is read.
constexpr std::uint64_t kReadLimit = 1 << 20;

bool mergeFlagsFile(Engine& e) {
  const std::string path = e.savePath("save0.dat");
  Bytes onDisk;
  // Only a file that is really missing starts the read marks afresh: one in the way
  // (a device, a FIFO) or unreadable is left alone, and so are the marks.
  if (fileMissing(path)) {
    e.vars.readMarks.clear();
  } else {
    auto data = readFile(path, kReadLimit);
    if (!data) {
      Error why = data.error();
      if (why.fault.find("left as it is") == std::string::npos) why.fault += "; left as it is";
      warnOnce(why);
      return false;
    }
    if (data->size() != kGlobalFlagsFileBytes)
      warn(path + ": " + std::to_string(data->size()) + " bytes instead of " +
           std::to_string(kGlobalFlagsFileBytes) + "; merged as far as it goes");
    mergeGlobalFlags(*data, e.vars);
    onDisk = std::move(*data);
  }
  // A file that holds exactly the merged flags already is left as it is.
  const Bytes image = globalFlagsImage(e.vars);
  if (image == onDisk) return true;
  if (Status s = writeFileAtomic(path, image); !s) {
    warnOnce(s.error());
    return false;
  }
  return true;
}

bool writeGValues(Engine& e) {
  std::vector<std::pair<std::string, std::int32_t>> values;
  for (std::size_t i = 0; i < e.vars.g.size(); ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "GV%02zu", i);
    values.emplace_back(name, e.vars.g[i]);
  }
  e.settings.gv = e.vars.g;
  SettingsStore store(e.options.settingsFile, "KANOVELLA");
  return store.writeInts(values);
}

bool writePlaylists(Engine& e) {
  if (e.playlists.unreadable) return false;
  const std::string path = e.savePath("kaiso.dat");
  if (auto now = readFile(path, kReadLimit); now && *now == playlistsImage(e.playlists))
    return true;
  if (Status s = savePlaylists(path, e.playlists); !s) {
    warnOnce(s.error());
    return false;
  }
  return true;
}

}  // namespace

bool UpdateGlobalData(Engine& e) {
  const bool flags = mergeFlagsFile(e);
  const bool g = writeGValues(e);
  const bool lists = writePlaylists(e);
  return flags && g && lists;
}

}  // namespace torvan
