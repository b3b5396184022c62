// Resource archives: one file, an index at its start, the entries' bytes after it.
//
// Script layout ("qz_data.tvn", "qz_data2.tvn"):
//   0            i32   N, number of entries
//   4 + 24*i     16    name, NUL-terminated, NUL-padded (at most 15 characters)
//   4 + 24*i+16  i32   offset of the entry's data from the start of the file
//   4 + 24*i+20  i32   size of the entry's data
//   Every byte of a script entry is stored negated: stored = (256 - plain) mod 256.
//
// General layout (every other archive):
//   0            i32   N, number of entries
//   4            i32   L, length of the name field
//   8 + (L+8)*i  L     name, NUL-terminated, NUL-padded (at most L - 1 characters)
//   ... + L      i32   offset
//   ... + L + 4  i32   size
//
// All integers are little-endian and signed. Names are Shift-JIS; look-ups compare
// them with ASCII letters upper-cased, and the first of two equal names wins.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

enum class ArchiveLayout { Script, General };

// The longest general-layout name field accepted. Real archives use a few dozen bytes;
// the bound keeps a damaged L from being taken for a layout.
constexpr std::int32_t kMaxNameField = 4096;

// The names of an index, upper-cased, in index order. A large title holds tens of
// thousands of entries with names of a few bytes each: they are kept one after another
// in one block, so that an entry costs its name and the four bytes that say where it
// starts, not a string object of its own.
class EntryNames {
 public:
  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }
  void push_back(std::string_view name) {
    if (starts_.empty()) starts_.push_back(0);
    text_ += name;
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
  }
  void reserve(std::size_t entries) { starts_.reserve(entries + 1); }
  // Gives back what reading reserved beyond the names themselves.
  void shrink() {
    text_.shrink_to_fit();
    starts_.shrink_to_fit();
  }
  std::vector<std::string> list() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }
  bool operator==(const EntryNames&) const = default;

 private:
  std::string text_;
  std::vector<std::uint32_t> starts_;  // name i is text_[starts_[i], starts_[i + 1])
};

struct ArchiveIndex {
  std::string path;  // the file as finally chosen; empty when the archive was not found
  std::int32_t n = 0;
  std::int32_t l = 0;  // the name field's length (16 for the script layout)
  EntryNames names;    // upper-cased, index order
  // Names exactly as written in the file; filled only when asked for (tools list them).
  std::vector<std::string> storedNames;
  std::vector<std::int32_t> offsets;
  std::vector<std::int32_t> sizes;
  // The positions of the named entries sorted by name, then by position: a look-up is a
  // binary search that lands on the first of equal names, so the first-match rule holds
  // without a linear scan and without a map node per entry.
  std::vector<std::int32_t> byName;
  // Records that cannot be read (data outside the file, a negative offset or size, a
  // name field without its NUL), by position, with the reason. One damaged record must
  // not cost the archive its other entries, nor let a look-up fall through to an older
  // copy in another archive: it keeps its place and its name (a name without its NUL
  // is never found), its offset and size are 0, and every read of it fails.
  std::unordered_map<std::int32_t, Error> refused;

  bool empty() const { return names.empty(); }
};

// ASCII letters a-z to A-Z, every other byte unchanged (Shift-JIS trail bytes included).
std::string upperAscii(std::string_view name);

// Parses an index from the file's bytes. An index that cannot be read at all (a header
// cut short, a negative N, an L out of range, records running past the end of the
// file) gives an empty index and one warning naming the file; a record that cannot be
// read is refused on its own with one warning naming the file and the entry.
ArchiveIndex parseArchiveIndex(ByteSpan file, ArchiveLayout layout, const std::string& path);

// Reads the index of the archive at `path`; a missing file gives an empty index with an
// empty path and no warning (every archive but "qz_data.tvn" is optional).
ArchiveIndex readArchiveIndex(const std::string& path, ArchiveLayout layout);

// The same two without the fallback: a missing or unreadable archive is an Error naming
// the file and the fault, for callers that must report it (the tools). Refused records
// are in the index's `refused`.
Result<ArchiveIndex> tryParseArchiveIndex(ByteSpan file, ArchiveLayout layout,
                                          const std::string& path, bool keepStoredNames = false);
Result<ArchiveIndex> loadArchiveIndex(const std::string& path, ArchiveLayout layout,
                                      bool keepStoredNames = false);

// Position of the entry with that name (compared upper-cased), or -1.
std::int32_t FindEntry(const ArchiveIndex& index, std::string_view name);

// Why the entry at `position` cannot be read: a position outside the index or a refused
// record, as an Error naming the file and the entry; success otherwise. Every reader of
// an entry's offset and size asks this first.
Status checkEntry(const ArchiveIndex& index, std::int32_t position);

// The entry's bytes as stored (script entries still negated).
Result<Bytes> ReadEntry(const ArchiveIndex& index, std::int32_t position);

// Negates every byte in place: the transformation of script entries, its own inverse.
void negateBytes(std::span<std::uint8_t> data);

}  // namespace torvan
