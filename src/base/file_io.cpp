#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace torvan {

namespace fs = std::filesystem;

namespace {

// Link chains longer than this are loops (the kernel's own limit is 40).
constexpr int kMaxLinks = 40;

std::string lastError() {
  return std::strerror(errno);
}

// What a path that should be a file is instead.
std::string notAFile(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "something";
  return std::string(kind) + ", not a regular file; left as it is";
}

// The user made the file read-only for us. We run as root in containers and CI, where
// access() says yes to everything, so the mode bits decide: the owner's for the owner,
// any write bit for root.
bool readOnlyForUs(const std::string& path, const struct stat& st) {
  const uid_t me = ::geteuid();
  if (st.st_uid == me) return (st.st_mode & S_IWUSR) == 0;
  if (me == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
  return text;
}

// The file a write to path really replaces: the end of its chain of symbolic links
// (which may not exist yet), with what is there now.
struct Target {
  fs::path file;
  bool exists = false;
  struct stat st {};
};

Result<Target> resolveTarget(const std::string& path) {
  Target t;
  t.file = path;
  for (int hops = 0;; ++hops) {
    if (::lstat(t.file.c_str(), &t.st) != 0) {
      if (errno == ENOENT) return t;
      return Error{path, "", "cannot write: " + lastError()};
    }
    if (!S_ISLNK(t.st.st_mode)) break;
    if (hops == kMaxLinks) return Error{path, "", "cannot write: too many levels of links"};
    std::error_code ec;
    const fs::path next = fs::read_symlink(t.file, ec);
    if (ec) return Error{path, "", "cannot write: " + ec.message()};
    t.file = next.is_absolute() ? next : t.file.parent_path() / next;
  }
  t.exists = true;
  if (!S_ISREG(t.st.st_mode)) return Error{path, "", notAFile(t.st.st_mode)};
  if (readOnlyForUs(t.file.string(), t.st))
    return Error{path, "", "read-only (mode " + modeText(t.st.st_mode) + "); left as it is"};
  return t;
}

// Writes everything, riding out short writes and interrupted calls.
bool writeAll(int fd, ByteSpan data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The rename is only durable once the folder's entry for it has reached the disk.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool isTemporaryLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool fileMissing(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

Result<int> openForReading(const std::string& path) {
  // Looked at before the open, since opening some devices already does something;
  // O_NONBLOCK covers what is swapped in between: opening a FIFO for reading would wait
  // for a writer, for ever.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return Error{path, "", notAFile(st.st_mode)};
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error{path, "", "cannot open: " + lastError()};
  if (::fstat(fd, &st) != 0) {
    const std::string fault = "cannot open: " + lastError();
    ::close(fd);
    return Error{path, "", fault};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{path, "", notAFile(st.st_mode)};
  }
  return fd;
}

Result<std::FILE*> openStreamForReading(const std::string& path) {
  auto fd = openForReading(path);
  if (!fd) return fd.error();
  std::FILE* f = ::fdopen(*fd, "rb");
  if (!f) {
    const std::string fault = "cannot open: " + lastError();
    ::close(*fd);
    return Error{path, "", fault};
  }
  return f;
}

Result<Bytes> readFile(const std::string& path, std::uint64_t maxBytes) {
  auto fd = openForReading(path);
  if (!fd) return fd.error();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{*fd};
  struct stat st {};
  if (::fstat(*fd, &st) != 0) return Error{path, "", "cannot open: " + lastError()};
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes)
    return Error{path, "", "file too large (" + std::to_string(size) + " bytes)"};
  Bytes data(size);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(*fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{path, "", "read failed: " + lastError()};
    if (n == 0) break;  // the file shrank since fstat
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

Status checkWritable(const std::string& path) {
  auto target = resolveTarget(path);
  if (!target) return target.error();
  return success();
}

Status writeFileAtomic(const std::string& path, ByteSpan data) {
  auto resolved = resolveTarget(path);
  if (!resolved) return resolved.error();
  const Target& target = *resolved;
  const fs::path folder = target.file.parent_path();
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);

  // A name no other writer uses: mkstemp fills in the X's and creates the file.
  std::string tmp = target.file.string() + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Error{path, "", "cannot write: " + lastError()};
  // mkstemp makes the file 0600. A file the user set up keeps its mode and, where we
  // may give it, its owner; a new one is an ordinary user file.
  if (target.exists) {
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) [[maybe_unused]]
      int owner = ::fchown(fd, target.st.st_uid, target.st.st_gid);
    [[maybe_unused]] int mode = ::fchmod(fd, target.st.st_mode & 0777);
  } else {
    [[maybe_unused]] int mode = ::fchmod(fd, 0644);
  }

  std::string fault;
  if (!writeAll(fd, data))
    fault = "write failed: " + lastError();
  else if (::fsync(fd) != 0)
    fault = "flush to disk failed: " + lastError();
  if (::close(fd) != 0 && fault.empty()) fault = "write failed: " + lastError();
  if (!fault.empty()) {
    ::unlink(tmp.c_str());
    return Error{path, "", fault};
  }
  if (::rename(tmp.c_str(), target.file.c_str()) != 0) {
    fault = "cannot replace: " + lastError();
    ::unlink(tmp.c_str());
    return Error{path, "", fault};
  }
  syncFolder(folder);
  return success();
}

bool isTemporaryOf(std::string_view name, std::string_view file) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr std::size_t kLetters = 6;
  if (name.size() != file.size() + kMark.size() + kLetters) return false;
  if (name.substr(0, file.size()) != file || name.substr(file.size(), kMark.size()) != kMark)
    return false;
  for (char c : name.substr(file.size() + kMark.size()))
    if (!isTemporaryLetter(c)) return false;
  return true;
}

Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
    syncFolder(fs::path(path).parent_path());
    return success();
  }
  return Error{path, "", "cannot delete: " + lastError()};
}

}  // namespace torvan
