#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace torvan {

namespace fs = std::filesystem;

namespace {

std::string lastError() {
  return std::strerror(errno);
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

}  // namespace

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

Result<Bytes> readFile(const std::string& path, std::uint64_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path, "", "cannot open: " + lastError()};
  in.seekg(0, std::ios::end);
  auto size = static_cast<std::uint64_t>(in.tellg());
  if (size > maxBytes)
    return Error{path, "", "file too large (" + std::to_string(size) + " bytes)"};
  in.seekg(0);
  Bytes data(size);
  if (size && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
    return Error{path, "", "read failed"};
  return data;
}

Status writeFileAtomic(const std::string& path, ByteSpan data) {
  std::error_code ec;
  const fs::path target(path);
  const fs::path folder = target.parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);

  // A name no other writer uses: mkstemp fills in the X's and creates the file.
  std::string tmp = path + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Error{path, "", "cannot write: " + lastError()};
  // mkstemp makes the file 0600; saves are ordinary user files.
  [[maybe_unused]] int mode = ::fchmod(fd, 0644);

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
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    fault = "cannot replace: " + lastError();
    ::unlink(tmp.c_str());
    return Error{path, "", fault};
  }
  syncFolder(folder);
  return success();
}

Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
    syncFolder(fs::path(path).parent_path());
    return success();
  }
  return Error{path, "", "cannot delete: " + lastError()};
}

}  // namespace torvan
