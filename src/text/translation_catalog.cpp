// PO files through libgettextpo. The library reads and writes named files only, so the
// bytes pass through an anonymous memory file: the caller has already read the real file
// the careful way (a FIFO refused, the size bounded), and a write goes through the atomic
// writer like every file the player makes.
#include "text/translation_catalog.h"

#include "base/sjis.h"

#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/file_io.h"

namespace torvan {

namespace {

// The first fault the library reported during one call. The library calls its handler
// from C code and insists that a fatal one never returns; the jump goes back to the one
// frame that called it, which holds nothing that needs destroying.
struct Faults {
  std::string first;
  std::size_t line = 0;
  bool any = false;
  std::jmp_buf fatal;
};
thread_local Faults* tCurrent = nullptr;

void noteFault(int severity, const char* filename, std::size_t lineno, const char* text) {
  Faults* f = tCurrent;
  if (severity >= PO_SEVERITY_ERROR && f && !f->any) {
    f->any = true;
    f->first = text ? text : "unreadable";
    while (!f->first.empty() && f->first.back() == '\n') f->first.pop_back();
    f->line = filename && lineno != static_cast<std::size_t>(-1) ? lineno : 0;
  }
  if (severity == PO_SEVERITY_FATAL_ERROR && f) std::longjmp(f->fatal, 1);
}

void xerror(int severity, po_message_t, const char* filename, std::size_t lineno, std::size_t, int,
            const char* text) {
  noteFault(severity, filename, lineno, text);
}

void xerror2(int severity, po_message_t, const char* filename, std::size_t lineno, std::size_t, int,
             const char* text, po_message_t, const char*, std::size_t, std::size_t, int,
             const char*) {
  noteFault(severity, filename, lineno, text);
}

const po_xerror_handler kHandler{xerror, xerror2};

// An anonymous file in memory and the name the library opens it by. WebAssembly has
// neither memfd_create nor /proc/self/fd: there it is a file of its own in the temporary
// folder (the browser's is in memory), gone when this closes.
class MemoryFile {
 public:
#if defined(__EMSCRIPTEN__)
  MemoryFile() {
    std::error_code ec;
    std::string name = (std::filesystem::temp_directory_path(ec) / "torvan-po-XXXXXX").string();
    fd_ = mkstemp(name.data());
    if (fd_ >= 0) path_ = std::move(name);
  }
  ~MemoryFile() {
    if (fd_ >= 0) {
      close(fd_);
      unlink(path_.c_str());
    }
  }
  std::string path() const {
    return path_;
  }
#else
  MemoryFile() : fd_(memfd_create("torvan-po", MFD_CLOEXEC)) {}
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  std::string path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
  }
#endif
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const {
    return fd_ >= 0;
  }
  bool write(ByteSpan bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  Result<Bytes> read() const {
    return readFile(path(), kCatalogMaxBytes);
  }

 private:
  int fd_ = -1;
#if defined(__EMSCRIPTEN__)
  std::string path_;
#endif
};

// Only this frame may be jumped back to; it owns nothing with a destructor.
po_file_t readWithHandler(const char* path, Faults& faults) {
  tCurrent = &faults;
  po_file_t file = nullptr;
  if (setjmp(faults.fatal) == 0) file = po_file_read(path, &kHandler);
  tCurrent = nullptr;
  return file;
}

bool validUtf8(std::string_view text) {
  return isValidUtf8(text);
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The header's value of `field`, or "" when there is none.
std::string headerField(const char* header, const char* field) {
  if (!header) return {};
  char* value = po_header_field(header, field);
  std::string out = value ? value : "";
  std::free(value);
  return out;
}

}  // namespace

Result<Catalog> readCatalog(ByteSpan bytes, const std::string& name) {
  if (bytes.size() > kCatalogMaxBytes)
    return Error{name, "", "larger than " + std::to_string(kCatalogMaxBytes) + " bytes"};
  // A PO file is text: gettext's strings end at a 0 byte, and what it read past one would
  // not be what the file says.
  if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end())
    return Error{name, "", "holds a 0 byte; not a PO file"};
  MemoryFile memory;
  if (!memory.ok() || !memory.write(bytes))
    return Error{name, "", std::string("no memory file to read it from: ") + std::strerror(errno)};
  Faults faults;
  const std::string path = memory.path();
  po_file_t file = readWithHandler(path.c_str(), faults);
  if (!file || faults.any) {
    if (file) po_file_free(file);
    std::string where = faults.line ? "line " + std::to_string(faults.line) : "";
    return Error{name, where, faults.any ? faults.first : "not a PO file"};
  }

  Catalog out;
  const char* header = po_file_domain_header(file, nullptr);
  // Its language is written back into the header of a catalogue the tools write.
  if (header && !validUtf8(header)) {
    po_file_free(file);
    return Error{name, "", "header is not UTF-8"};
  }
  const std::string type = lower(headerField(header, "Content-Type"));
  if (const std::size_t at = type.find("charset="); at != std::string::npos) {
    std::string charset = type.substr(at + 8);
    if (charset != "utf-8" && charset != "utf8" && charset != "charset") {
      po_file_free(file);
      return Error{name, "", "charset '" + charset + "'; translations must be UTF-8"};
    }
  }
  out.language = headerField(header, "Language");

  std::string fault;
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  while (po_message_t m = po_next_message(it)) {
    const char* id = po_message_msgid(m);
    if (po_message_is_obsolete(m) || !id || !*id) continue;  // the header, or retired lines
    CatalogEntry entry;
    const char* context = po_message_msgctxt(m);
    entry.context = context ? context : "";
    entry.original = id;
    const char* str = po_message_msgstr(m);
    entry.translation = str ? str : "";
    const char* comment = po_message_extracted_comments(m);
    entry.comment = comment ? comment : "";
    while (!entry.comment.empty() && entry.comment.back() == '\n') entry.comment.pop_back();
    entry.fuzzy = po_message_is_fuzzy(m) != 0;
    if (!validUtf8(entry.context) || !validUtf8(entry.original) || !validUtf8(entry.translation)) {
      fault = "entry '" + entry.context + "' is not UTF-8";
      break;
    }
    out.entries.push_back(std::move(entry));
  }
  po_message_iterator_free(it);
  po_file_free(file);
  if (!fault.empty()) return Error{name, "", fault};
  return out;
}

Result<Catalog> readCatalogFile(const std::string& path) {
  auto bytes = readFile(path, kCatalogMaxBytes);
  if (!bytes) return bytes.error();
  return readCatalog(*bytes, path);
}

Result<std::string> writeCatalog(const Catalog& catalog) {
  po_file_t file = po_file_create();
  po_message_iterator_t it = po_message_iterator(file, nullptr);
  po_message_t header = po_message_create();
  po_message_set_msgid(header, "");
  const std::string headerText =
      "Content-Type: text/plain; charset=UTF-8\n"
      "Content-Transfer-Encoding: 8bit\n"
      "Language: " +
      catalog.language + "\n";
  po_message_set_msgstr(header, headerText.c_str());
  po_message_insert(it, header);
  for (const CatalogEntry& e : catalog.entries) {
    po_message_t m = po_message_create();
    if (!e.context.empty()) po_message_set_msgctxt(m, e.context.c_str());
    po_message_set_msgid(m, e.original.c_str());
    po_message_set_msgstr(m, e.translation.c_str());
    if (!e.comment.empty()) po_message_set_extracted_comments(m, e.comment.c_str());
    po_message_set_fuzzy(m, e.fuzzy ? 1 : 0);
    po_message_insert(it, m);
  }
  po_message_iterator_free(it);

  MemoryFile memory;
  Faults faults;
  if (memory.ok()) {
    const std::string path = memory.path();
    tCurrent = &faults;
    if (setjmp(faults.fatal) == 0) po_file_write(file, path.c_str(), &kHandler);
    tCurrent = nullptr;
  }
  po_file_free(file);
  if (!memory.ok() || faults.any)
    return Error{"", "", faults.any ? faults.first : "no memory file to write the catalogue to"};
  auto bytes = memory.read();
  if (!bytes) return bytes.error();
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace torvan
