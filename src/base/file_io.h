// Whole-file reads and writes, and the one rule for every file the player owns.
//
// Anything the player owns is written to a temporary file beside the target, flushed to
// the disk, renamed over the target and the folder flushed too, so a crash or a power cut
// at any moment leaves either the old file or the new one, never a torn one. A symbolic
// link is followed and its final target replaced in the target's own folder (the link
// stays a link); a target that is not a regular file (a device, a FIFO, a folder) or
// that the user made read-only is left exactly as it is and the write fails saying why.
//
// Readers never block: a FIFO or a device where a file was expected is refused before
// anything is read from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

// A regular file (or a link to one) is there.
bool fileExists(const std::string& path);
// Nothing at all is there (a link that leads nowhere counts as nothing). Unlike
// !fileExists, a FIFO or a device in the place of the file is not missing.
bool fileMissing(const std::string& path);
// Reads at most maxBytes; a larger file is an error rather than a huge allocation.
Result<Bytes> readFile(const std::string& path, std::uint64_t maxBytes = 1ull << 31);
// A descriptor (close-on-exec) or stream open for reading a regular file; anything else
// is refused without waiting on it.
Result<int> openForReading(const std::string& path);
Result<std::FILE*> openStreamForReading(const std::string& path);

// Whether writeFileAtomic may replace what is at path: nothing there, or a regular file
// (through any links) that the user left writable. For writers that replace files
// through another library.
Status checkWritable(const std::string& path);
// Writes through a temporary file of a name of its own in the target's folder (so two
// writers never share one), fsync, rename and an fsync of the folder; creates missing
// parent folders. An existing file keeps its mode; a new one is made 0644. On failure
// the old file stays as it was and the error says why ("No space left on device",
// "read-only", "a FIFO, not a regular file", ...).
Status writeFileAtomic(const std::string& path, ByteSpan data);
// The temporary file writeFileAtomic makes for `file` is `file` + ".tmp-" + six letters
// or digits; one a crash left behind is named so. `name` and `file` are bare names.
bool isTemporaryOf(std::string_view name, std::string_view file);
// Deletes a file; a file that is already gone counts as deleted.
Status removeFile(const std::string& path);

}  // namespace torvan
