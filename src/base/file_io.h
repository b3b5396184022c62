// Whole-file reads and writes. Anything the player owns is written to a temporary
// file beside the target, flushed to the disk, renamed over the target and the folder
// flushed too, so a crash or a power cut at any moment leaves either the old file or
// the new one, never a torn one.
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

bool fileExists(const std::string& path);
// Reads at most maxBytes; a larger file is an error rather than a huge allocation.
Result<Bytes> readFile(const std::string& path, std::uint64_t maxBytes = 1ull << 31);
// Writes through a temporary file of a name of its own in the same folder (so two
// writers never share one), fsync, rename and an fsync of the folder; creates missing
// parent folders. On failure the old file stays as it was and the error says why
// ("No space left on device", "Permission denied", ...).
Status writeFileAtomic(const std::string& path, ByteSpan data);
// Deletes a file; a file that is already gone counts as deleted.
Status removeFile(const std::string& path);

}  // namespace torvan
