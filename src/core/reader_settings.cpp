#include "core/reader_settings.h"

#include <algorithm>
#include <string>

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
  int fallback = 0;
};

// The backlog's original is on unless turned off: it only shows while a translation is
// read, and there it is what a reader checking a line looks for.
constexpr ReaderSetting kReaderSettings[] = {
    {"RollbackWheel", &Settings::rollbackWheel},
    {"OpaqueWindow", &Settings::opaqueWindow},
    {"HighContrast", &Settings::highContrast},
    {"BacklogShowsOriginal", &Settings::backlogShowsOriginal, 1},
};

// What the text floor keeps of them.
void applyReaderSettings(Engine& e) {
  e.glyphs.highContrast = e.settings.highContrast != 0;
  e.translation.backlogShowsOriginal = e.settings.backlogShowsOriginal != 0;
}

// A number of the section, out of range read as the nearest end with one warning.
int readRanged(const SettingsStore& store, const char* name, int fallback, int minimum,
               int maximum) {
  const int value = store.readInt(name, fallback);
  const int held = std::clamp(value, minimum, maximum);
  if (held != value)
    warnOnce(Error{store.file(), "",
                   std::string(kPlayerSettingsSection) + "/" + name + ": " + std::to_string(value) +
                       " is outside " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                       "; using " + std::to_string(held)});
  return held;
}

}  // namespace

void readReaderSettings(Engine& e) {
  const SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
  for (const ReaderSetting& s : kReaderSettings)
    e.settings.*s.field = store.readInt(s.name, s.fallback) != 0 ? 1 : 0;
  applyReaderSettings(e);
  // Translated text: 0 keeps the pack's own size. A size of 0 is read as it stands;
  // anything else outside what fits the window sensibly is brought into range.
  const int size = store.readInt("TranslationTextSize", 0);
  e.translation.textSize = size == 0 ? 0
                                     : readRanged(store, "TranslationTextSize", 0,
                                                  kTranslationSizeMin, kTranslationSizeMax);
  e.translation.lineSpacing = readRanged(store, "TranslationLineSpacing", 100,
                                         kTranslationSpacingMin, kTranslationSpacingMax);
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
    applyReaderSettings(e);
    SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
    if (store.writeInt(s.name, e.settings.*s.field)) return true;
    warn(Error{store.file(), s.name, "could not be written"});
    return false;
  }
  return false;
}

}  // namespace torvan
