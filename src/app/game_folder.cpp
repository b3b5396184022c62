#include "app/game_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/file_io.h"

namespace torvan {

namespace {

namespace fs = std::filesystem;

// The program's own folder, found through the kernel so that it holds wherever the
// program was installed or moved to (symbolic links resolved).
fs::path programFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace

bool holdsGame(const std::string& folder) {
  return fileExists((fs::path(folder) / "qz_data.tvn").string());
}

std::optional<std::string> bundledDemo() {
  const fs::path bin = programFolder();
  std::vector<fs::path> candidates;
  // An install keeps its tree together: bin/torvan and share/torvan/demo.
  if (!bin.empty()) candidates.push_back(bin.parent_path() / "share" / "torvan" / "demo");
#ifdef TORVAN_DATA_DIR
  candidates.push_back(fs::path(TORVAN_DATA_DIR) / "demo");
#endif
  // The build tree: build/bin/torvan beside build/demo.
  if (!bin.empty()) candidates.push_back(bin.parent_path() / "demo");
  for (const fs::path& c : candidates) {
    if (!holdsGame(c.string())) continue;
    std::error_code ec;
    fs::path normal = fs::weakly_canonical(c, ec);
    return (ec ? c : normal).string();
  }
  return std::nullopt;
}

}  // namespace torvan
