/*
 * Deletes the temporary files that interrupted atomic saves leave behind. The save folder itself
 * is scanned for temporaries of "save0.dat" and "kaiso.dat", its "save" subfolder for those of
 * slot files 01..99, with isTemporaryOf deciding each match. Only regular files are unlinked, and
 * the return counts the successful removals.
 */
#include "save/temp_leftovers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file_io.h"

namespace torvan {

namespace {

namespace fs = std::filesystem;

// A slot's own name, "save01.dat" .. "save99.dat", at the start of name.
bool startsWithSlotName(std::string_view name) {
  constexpr std::string_view kHead = "save", kTail = ".dat";
  if (name.size() < kHead.size() + 2 + kTail.size()) return false;
  // At least ten characters; "save00.dat" is refused and only the first ten characters are passed
  // on as the slot's name.
  const char tens = name[4], ones = name[5];
  return name.substr(0, 4) == kHead && tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9' &&
         (tens != '0' || ones != '0') && name.substr(6, 4) == kTail;
}

int removeIfOurs(const fs::path& folder, bool slots) {
  std::error_code ec;
  int removed = 0;
  // A missing or unreadable folder ends the scan quietly.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool ours = false;
    if (slots)
      ours = startsWithSlotName(name) && isTemporaryOf(name, std::string_view(name).substr(0, 10));
    else
      ours = isTemporaryOf(name, "save0.dat") || isTemporaryOf(name, "kaiso.dat");
    struct stat st {};
    // lstat does not follow links, so symbolic links and directories are never removed.
    if (!ours || ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int removeTemporaryLeftovers(const std::string& saveDir) {
  const fs::path folder(saveDir);
  return removeIfOurs(folder, false) + removeIfOurs(folder / "save", true);
}

}  // namespace torvan
