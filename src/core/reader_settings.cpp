#include "core/reader_settings.h"

#include "base/log.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "core/read_aloud.h"

namespace torvan {

namespace {

struct ReaderSetting {
  const char* name;
  std::int32_t Settings::*field;
};

constexpr ReaderSetting kReaderSettings[] = {
    {"RollbackWheel", &Settings::rollbackWheel},
    {"OpaqueWindow", &Settings::opaqueWindow},
    {"HighContrast", &Settings::highContrast},
};

}  // namespace

void readReaderSettings(Engine& e) {
  const SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
  for (const ReaderSetting& s : kReaderSettings)
    e.settings.*s.field = store.readInt(s.name, 0) != 0 ? 1 : 0;
  e.glyphs.highContrast = e.settings.highContrast != 0;
  if (e.options.fontFace.empty()) return;
  // The engine keeps face names as the settings file does, in Shift-JIS.
  if (auto sjis = utf8ToSjis(e.options.fontFace))
    e.settings.fontName = *sjis;
  else
    warn("--font " + e.options.fontFace + ": the name has characters Shift-JIS lacks; using " +
         sjisToUtf8(e.settings.fontName));
}

bool writeReaderSetting(Engine& e, std::string_view name, int value) {
  for (const ReaderSetting& s : kReaderSettings) {
    if (name != s.name) continue;
    e.settings.*s.field = value != 0 ? 1 : 0;
    e.glyphs.highContrast = e.settings.highContrast != 0;
    SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
    if (store.writeInt(s.name, e.settings.*s.field)) return true;
    warn(Error{store.file(), s.name, "could not be written"});
    return false;
  }
  return false;
}

}  // namespace torvan
