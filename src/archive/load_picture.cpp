/*
 * Finds a picture by its upper-cased name in the JPEG archive, then in packed archives gra[2],
 * gra[1] and gra[0], reads that entry into the archives' shared scratch buffer and passes it to
 * the matching decoder. EntryReader must be opened before append. Each append checks the requested
 * length against the bytes that remain after the entry's offset, so a length taken from the index
 * or from a header cannot make the reader allocate beyond the file. The first archive that holds
 * the name decides the result.
 */
#include "archive/load_picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "archive/jpeg_picture.h"
#include "archive/packed_picture.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// Closes the stream when the FilePtr goes out of scope, including on the early returns in open.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An archive opened at one entry's offset, remembering how much of the file lies after
// it so that no length read from the entry can make us allocate beyond the file.
class EntryReader {
 public:
  EntryReader(const ArchiveIndex& index, std::int32_t at, std::string entryName)
      : index_(index), at_(at), entry_(std::move(entryName)) {}

  // Measures the file by seeking to its end, then seeks back to the entry. For example, a
  // 1000-byte file with the entry at 600 leaves 400 bytes.
  Status open() {
    if (Status usable = checkEntry(index_, at_); !usable) return usable;
    auto opened = openStreamForReading(index_.path);
    if (!opened) return fault(opened.error().fault);
    file_.reset(*opened);
    const std::int32_t offset = index_.offsets[at_];
    if (offset < 0) return fault("negative offset " + std::to_string(offset));
    if (fseeko(file_.get(), 0, SEEK_END) != 0) return fault("cannot seek");
    const off_t size = ftello(file_.get());
    // An offset equal to the file size is accepted and leaves 0 bytes, so only a nonzero append
    // then fails.
    if (size < 0 || offset > size) return fault("entry starts beyond the end of the archive");
    left_ = static_cast<std::uint64_t>(size - offset);
    if (fseeko(file_.get(), offset, SEEK_SET) != 0) return fault("cannot seek");
    return success();
  }

  // Appends the next n bytes of the entry to `out`.
  Status append(std::uint64_t n, Bytes& out, const char* what) {
    // For example, with 400 bytes left, a request for 500 fails with "runs 100 bytes past".
    if (n > left_)
      return fault(std::string(what) + " runs " + std::to_string(n - left_) +
                   " bytes past the end of the archive");
    // Bytes go after whatever `out` already holds, which is how loadPacked keeps header and data
    // together in one buffer.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    if (n && std::fread(out.data() + at, 1, static_cast<std::size_t>(n), file_.get()) != n)
      return fault(std::string("cannot read the ") + what);
    left_ -= n;
    return success();
  }

  Error fault(std::string why) const { return Error{index_.path, entry_, std::move(why)}; }
  const std::string& entry() const { return entry_; }

 private:
  const ArchiveIndex& index_;
  std::int32_t at_;
  std::string entry_;
  FilePtr file_;
  std::uint64_t left_ = 0;
};

Status loadJpeg(const ArchiveIndex& index, std::int32_t at, const std::string& entry,
                Bytes& scratch, Surface& target, const PictureLimit& limit) {
  EntryReader reader(index, at, entry);
  if (Status s = reader.open(); !s) return s;
  // For JPEG entries the length comes from the index, and the whole entry is one JPEG file.
  const std::int32_t size = index.sizes[at];
  if (size < 0) return reader.fault("negative size " + std::to_string(size));
  if (Status s = reader.append(static_cast<std::uint64_t>(size), scratch, "JPEG data"); !s)
    return s;
  return decodeJpegPicture(scratch, target, index.path, entry, limit);
}

// The entry's size in the index is not consulted: a packed picture says how long it is.
Status loadPacked(const ArchiveIndex& index, std::int32_t at, const std::string& entry,
                  Bytes& scratch, Surface& target, const PictureLimit& limit) {
  EntryReader reader(index, at, entry);
  if (Status s = reader.open(); !s) return s;
  // The fixed-size header is read and parsed first, and its compressedSize then decides how many
  // more bytes follow it in the scratch buffer.
  if (Status s = reader.append(kPackedHeaderSize, scratch, "packed picture header"); !s) return s;
  auto header = parsePackedHeader(scratch, index.path, entry, limit);
  if (!header) return header.error();
  if (Status s = reader.append(static_cast<std::uint64_t>(header->compressedSize), scratch,
                               "packed picture data");
      !s)
    return s;
  return DecodePicture(scratch, target, index.path, entry, limit);
}

}  // namespace

// Uses the same archive order as LoadPicture, but only looks names up in the indexes.
bool hasPicture(const Archives& archives, std::string_view name) {
  const std::string upper = upperAscii(name);
  for (const ArchiveIndex* index :
       {&archives.gjp, &archives.gra[2], &archives.gra[1], &archives.gra[0]})
    if (FindEntry(*index, upper) >= 0) return true;
  return false;
}

bool LoadPicture(Archives& archives, std::string_view name, Surface& target,
                 const PictureLimit& limit) {
  const std::string upper = upperAscii(name);
  Bytes& scratch = archives.scratch.data;

  using Loader = Status (*)(const ArchiveIndex&, std::int32_t, const std::string&, Bytes&, Surface&,
                            const PictureLimit&);
  const struct {
    const ArchiveIndex* index;
    Loader load;
  } order[] = {
      {&archives.gjp, loadJpeg},
      {&archives.gra[2], loadPacked},
      {&archives.gra[1], loadPacked},
      {&archives.gra[0], loadPacked},
  };
  for (const auto& source : order) {
    const std::int32_t at = FindEntry(*source.index, upper);
    if (at < 0) continue;
    // append adds to the end of the buffer, so clearing it first stops a previous entry's bytes
    // from preceding this one.
    archives.scratch.clear();
    const std::string entry = sjisToUtf8(upper);
    Status loaded = Error{};
    // bad_alloc here comes from growing the scratch buffer in append.
    try {
      loaded = source.load(*source.index, at, entry, scratch, target, limit);
    } catch (const std::bad_alloc&) {
      // The decoders catch their own; this is the entry's bytes in the scratch stream.
      loaded = Error{source.index->path, entry, "no memory to read the picture"};
    }
    archives.scratch.clear();
    if (!loaded) {
      archives.warnEntry(*source.index, upper, loaded.error());
      // A failing entry ends the search; later archives are not tried.
      return false;
    }
    return true;
  }
  // No picture archive holds the name.
  return false;
}

}  // namespace torvan
