// The per-user settings store: an ini file (base/ini_file.h) whose section and value names
// are those the game's installer and dialogs use. Values are read and written one batch
// at a time; every write reaches the disk through a temporary file and a rename.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/ini_file.h"

namespace torvan {

// The section of the settings file for the player's own settings (this player's, not the
// game's: rollback, reading aids, the window), apart from the game's.
inline constexpr const char* kPlayerSettingsSection = "torvan";

class SettingsStore {
 public:
  // file: the ini file; section: the group inside it ("KANOVELLA", "lumo").
  SettingsStore(std::string file, std::string section);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::string& file() const { return file_; }

  // A missing value, or one that is not a whole number, reads as the default.
  std::int32_t readInt(std::string_view name, std::int32_t fallback) const;
  // Strings are stored as UTF-8 and handed to the engine as Shift-JIS; a value without
  // a Shift-JIS form reads as the default. A list ("a, b") reads as its items joined
  // by commas ("a,b").
  std::string readString(std::string_view name, std::string_view fallbackSjis) const;
  bool contains(std::string_view name) const;

  // Writes create the file and its folder when missing; each write is flushed at once.
  // A file that is not a regular file, too big, unreadable, not well-formed or read-only is never
  // written: the write says why on stderr (once a run) and returns false.
  bool writeInt(std::string_view name, std::int32_t value);
  bool writeString(std::string_view name, std::string_view sjis);
  // Several integers in one write of the file (none when it holds them all already).
  bool writeInts(std::span<const std::pair<std::string, std::int32_t>> values);

  // Where the stores live by default: $XDG_CONFIG_HOME (or ~/.config) on Linux.
  static std::string defaultFolder();
  // "HOLVA.ini" in the default folder, section "KANOVELLA".
  static std::string defaultFile();
  // The sibling store "GLOAMWICK.ini" (section "lumo") beside a settings file.
  static std::string siblingFile(const std::string& settingsFile);

 private:
  struct Stamp {
    bool present = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0;  // ns
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stampOf(const std::string& file);
  const IniValue* find(std::string_view name) const;
  // Reads the file again when another store (or the user) changed it since.
  void refresh() const;
  bool load() const;
  bool mayWrite();
  bool write(std::span<const std::pair<std::string, IniValue>> values);

  std::string file_;
  std::string section_;
  // False when the file must not be read: every value reads as its default, and
  // nothing is written.
  mutable bool readable_ = false;
  mutable IniFile ini_;
  mutable Stamp stamp_;
};

}  // namespace torvan
