// Scenario sources (UTF-8 text, LF or CRLF line ends) to plain scenario entries and back.
// A scenario entry is Shift-JIS text whose lines each end in a 0 byte (no CR or LF), the
// last line included; the archive stores it negated, which is not done here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan::tool {

// The entry of a source; a line the player's interpreter cannot hold whole, or an entry
// too long for its scenario buffer, adds a warning (it still compiles). An error names
// the line and, for text that has no Shift-JIS form, the column at fault.
Result<Bytes> compileSource(const std::string& path, std::string_view text,
                            std::vector<Error>& warnings);

// An entry back to UTF-8 text, one LF after each 0-ended line. Bytes after the last 0
// stay a final line without a line end, so compiling the text again gives the same entry
// whenever the entry was well formed. `damaged` says whether bytes that are not Shift-JIS
// were written as U+FFFD.
std::string decompileEntry(ByteSpan entry, bool& damaged);

}  // namespace torvan::tool
