// One-line diagnostics on stderr. Bad data never stops the engine: the reader warns,
// naming the file and entry, and falls back to what its format documents.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "base/result.h"

namespace torvan {

void warn(std::string_view line);
void warn(const Error& error);
// For a state every later attempt meets again (a settings file that is a device, a
// save file the user made read-only): the line is said the first time only in a run.
void warnOnce(const Error& error);

// Where warnings go instead of stderr: fuzz targets, which meet a bad input in almost
// every run, count or drop them. The sink gets the line without the "torvan: warning: "
// prefix; nullptr gives stderr back. Not thread-safe: set it before the engine runs.
using WarningSink = void (*)(std::string_view line);
void setWarningSink(WarningSink sink);

// Says each fault once. Damaged or missing game data is met again at every use (a
// picture named on every page, a loop run at every pass), and after the first line
// the same words only bury the next fault. The caller chooses what counts as the same
// fault: the key (an archive and its entry, a kind and a name, a script line).
class OnceWarnings {
 public:
  // Warns `line` unless `key` was warned about before; true when it warned.
  bool warn(std::string_view key, std::string_view line);
  bool warn(std::string_view key, const Error& error) { return warn(key, error.text()); }
  // Counts `key` as warned about, for a fault that was already said elsewhere.
  void markWarned(std::string_view key) { keys_.emplace(key); }
  bool warned(std::string_view key) const { return keys_.contains(std::string(key)); }

 private:
  std::unordered_set<std::string> keys_;
};

}  // namespace torvan
