#include "sound/openal_config.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "base/file_io.h"

namespace torvan {

namespace {

constexpr std::uint64_t kMaxConfigBytes = 1u << 20;

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\f\v");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\f\v") - first + 1);
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::vector<std::string> openAlConfigFiles() {
  std::vector<std::string> files{"/etc/openal/alsoft.conf"};
  // The first folder of the list is the most important, so it is read last.
  std::string dirs = std::getenv("XDG_CONFIG_DIRS") ? env("XDG_CONFIG_DIRS") : "/etc/xdg";
  while (!dirs.empty()) {
    const auto colon = dirs.rfind(':');
    const std::string dir = colon == std::string::npos ? dirs : dirs.substr(colon + 1);
    dirs.erase(colon == std::string::npos ? 0 : colon);
    if (!dir.empty() && dir[0] == '/') files.push_back(dir + "/alsoft.conf");
  }
  const std::string home = env("HOME");
  if (!home.empty()) files.push_back(home + "/.alsoftrc");
  if (std::getenv("XDG_CONFIG_HOME"))
    files.push_back(env("XDG_CONFIG_HOME") + "/alsoft.conf");
  else if (!home.empty())
    files.push_back(home + "/.config/alsoft.conf");
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) files.push_back((program.parent_path() / "alsoft.conf").string());
  if (std::getenv("ALSOFT_CONF")) files.push_back(env("ALSOFT_CONF"));
  return files;
}

bool configNamesAudioDrivers(const std::vector<std::string>& files) {
  std::string drivers;
  for (const std::string& file : files) {
    // Through our own reader: a FIFO or a device in a config file's place is passed over
    // instead of waited on, and no sane config comes near the cap. A missing file, or
    // one we cannot read, counts as empty, as it does for the sound library.
    auto data = readFile(file, kMaxConfigBytes);
    if (!data) continue;
    std::istringstream in(std::string(data->begin(), data->end()));
    bool general = true;  // options before any block belong to the general one
    for (std::string text; std::getline(in, text);) {
      std::string_view line = trim(text);
      if (line.empty()) continue;
      if (line[0] == '[') {
        const auto close = line.find(']');
        if (close != std::string_view::npos)
          general = sameNoCase(line.substr(1, close - 1), "general");
        continue;
      }
      line = trim(line.substr(0, line.find('#')));
      const auto equals = line.find('=');
      if (equals == std::string_view::npos || !sameNoCase(trim(line.substr(0, equals)), "drivers"))
        continue;
      if (!general) continue;
      std::string_view value = trim(line.substr(equals + 1));
      if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      // An empty value takes back what an earlier file set.
      drivers = value;
    }
  }
  return !drivers.empty();
}

}  // namespace torvan
