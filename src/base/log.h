// One-line diagnostics on stderr. Bad data never stops the engine: the reader warns,
// naming the file and entry, and falls back to what its format documents.
#pragma once

#include <string_view>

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

}  // namespace torvan
