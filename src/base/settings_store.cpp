#include "base/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// A settings file of the game's few dozen values is a few kB; anything this big is not
// one, and parsing it would take seconds and memory for nothing.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// Why the file must not be read (and so not written, which would drop what it holds),
// or nothing when it may be.
Status checkReadable(const std::string& file) {
  if (fileMissing(file)) return success();
  auto fd = openForReading(file);
  if (!fd) return Error{file, "", fd.error().fault + "; every value reads as its default"};
  struct stat st {};
  const bool known = ::fstat(*fd, &st) == 0;
  ::close(*fd);
  if (known && st.st_size > kMaxSettingsBytes)
    return Error{file, "",
                 std::to_string(st.st_size) + " bytes, too big for a settings file (at most " +
                     std::to_string(kMaxSettingsBytes) +
                     "); not read, every value reads as its default and the file is left as it "
                     "is"};
  return success();
}

std::string trimmedText(const std::string& s) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t b = 0, e = s.size();
  while (b < e && space(s[b])) ++b;
  while (e > b && space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A whole number in decimal, with an optional sign, and nothing else.
std::optional<std::int64_t> wholeNumber(std::string text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.erase(0, 1);
  std::int64_t n = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
  return n;
}

}  // namespace

SettingsStore::SettingsStore(std::string file, std::string section)
    : file_(std::move(file)), section_(std::move(section)) {
  load();
}

SettingsStore::~SettingsStore() = default;

SettingsStore::Stamp SettingsStore::stampOf(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  return {true, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::uint64_t(st.st_size),
          std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool SettingsStore::load() const {
  readable_ = false;
  ini_ = {};
  stamp_ = stampOf(file_);
  // A FIFO would be waited on for ever, a device or a huge file read to its end: none
  // is read, and none is replaced by a file of ours at the first write.
  if (Status s = checkReadable(file_); !s) {
    warnOnce(s.error());
    return false;
  }
  if (fileMissing(file_)) {
    readable_ = true;
    return true;
  }
  auto bytes = readFile(file_, kMaxSettingsBytes);
  if (!bytes) {
    warnOnce(Error{file_, "", bytes.error().fault + "; every value reads as its default"});
    return false;
  }
  ini_ = parseIni(*bytes);
  readable_ = true;
  // Its values are read as far as they go, but rewriting it would keep what could be
  // placed and lose the rest.
  if (!ini_.damage.empty())
    warnOnce(Error{file_, "",
                   "not a well-formed settings file (" + ini_.damage +
                       "); it is read as far as it goes and left as it is, so the settings "
                       "are not saved"});
  return true;
}

void SettingsStore::refresh() const {
  if (stampOf(file_) != stamp_) load();
}

const IniValue* SettingsStore::find(std::string_view name) const {
  refresh();
  if (!readable_) return nullptr;
  const auto lookUp = [&](const std::string& section, const std::string& key) -> const IniValue* {
    auto s = ini_.sections.find(section);
    if (s == ini_.sections.end()) return nullptr;
    auto value = s->second.find(key);
    return value == s->second.end() ? nullptr : &value->second;
  };
  // [General] may hold it as "KANOVELLA\name".
  const IniValue* v = lookUp(section_, std::string(name));
  return v ? v : lookUp("", section_ + "/" + std::string(name));
}

bool SettingsStore::contains(std::string_view name) const {
  return find(name) != nullptr;
}

std::int32_t SettingsStore::readInt(std::string_view name, std::int32_t fallback) const {
  const IniValue* v = find(name);
  if (!v) return fallback;
  std::optional<std::string> text = iniText(*v);
  if (!text) return fallback;  // "@Invalid()": no value
  std::optional<std::int64_t> n;
  if (!v->list) n = wholeNumber(trimmedText(*text));
  if (!n || *n < INT32_MIN || *n > INT32_MAX) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": not a whole number; using " +
         std::to_string(fallback));
    return fallback;
  }
  return static_cast<std::int32_t>(*n);
}

std::string SettingsStore::readString(std::string_view name, std::string_view fallbackSjis) const {
  const IniValue* v = find(name);
  std::optional<std::string> text = v ? iniText(*v) : std::nullopt;
  if (!text) return std::string(fallbackSjis);
  auto sjis = utf8ToSjis(*text);
  if (!sjis) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": " + sjis.error().fault +
         "; using the default");
    return std::string(fallbackSjis);
  }
  return *sjis;
}

bool SettingsStore::writeInt(std::string_view name, std::int32_t value) {
  const std::pair<std::string, IniValue> one{std::string(name), iniString(std::to_string(value))};
  return write({&one, 1});
}

bool SettingsStore::writeString(std::string_view name, std::string_view sjis) {
  const std::pair<std::string, IniValue> one{std::string(name), iniString(sjisToUtf8(sjis))};
  return write({&one, 1});
}

bool SettingsStore::writeInts(std::span<const std::pair<std::string, std::int32_t>> values) {
  // Values the file already holds are not written again: rewriting the whole file for
  // nothing would only cost a flush to the disk.
  std::vector<std::pair<std::string, IniValue>> changed;
  for (const auto& [name, value] : values) {
    const IniValue* now = find(name);
    const std::string text = std::to_string(value);
    if (now && !now->list && iniText(*now) == text) continue;
    changed.emplace_back(name, iniString(text));
  }
  if (!readable_ || !ini_.damage.empty()) return false;  // said when the file was read
  return changed.empty() || write(changed);
}

bool SettingsStore::mayWrite() {
  // What another store wrote since this one read the file is kept.
  refresh();
  if (!readable_ || !ini_.damage.empty()) return false;  // said when the file was read
  if (Status s = checkWritable(file_); !s) {
    warnOnce(Error{file_, "", s.error().fault + "; the settings are not saved"});
    return false;
  }
  return true;
}

bool SettingsStore::write(std::span<const std::pair<std::string, IniValue>> values) {
  if (!mayWrite()) return false;
  IniSection& section = ini_.sections[section_];
  for (const auto& [name, value] : values) section[name] = value;
  const std::string text = formatIni(ini_);
  const Status s = writeFileAtomic(
      file_, ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  stamp_ = stampOf(file_);
  if (!s) {
    warnOnce(Error{file_, "", s.error().fault + "; the settings are not saved"});
    return false;
  }
  return true;
}

// $XDG_CONFIG_HOME when it is an absolute path, as the desktop's base directory rules
// say, else ~/.config.
std::string SettingsStore::defaultFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string folder = home && *home ? home : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return (folder == "/" ? "" : folder) + "/.config";
}

std::string SettingsStore::defaultFile() {
  return defaultFolder() + "/HOLVA.ini";
}

std::string SettingsStore::siblingFile(const std::string& settingsFile) {
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(settingsFile, ec).lexically_normal();
  return (file.parent_path() / "GLOAMWICK.ini").string();
}

}  // namespace torvan
