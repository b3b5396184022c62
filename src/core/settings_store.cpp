/*
 * Wraps a QSettings INI file bound to one file and one section, turning each name into a
 * section/name key. Reads fall back to the caller's default on a missing or unusable value, and
 * convert text from the file's UTF-8 to the engine's Shift-JIS. Each write converts back and
 * flushes the whole file at once, creating its folder first.
 */
#include "core/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "base/log.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// QSettings treats the part before the slash as the INI group, so the section becomes the file's
// [section].
QString key(const std::string& section, std::string_view name) {
  return QString::fromStdString(section) + "/" + QString::fromUtf8(name.data(), name.size());
}

}  // namespace

SettingsStore::SettingsStore(std::string file, std::string section)
    : file_(std::move(file)), section_(std::move(section)) {
  qs_ = std::make_unique<QSettings>(QString::fromStdString(file_), QSettings::IniFormat);
  // The store is written through QSaveFile: a temporary file renamed into place.
  qs_->setAtomicSyncRequired(true);
  if (qs_->status() == QSettings::FormatError)
    warn(file_ + ": not a readable settings file; every value reads as its default");
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::contains(std::string_view name) const {
  return qs_->contains(key(section_, name));
}

std::int32_t SettingsStore::readInt(std::string_view name, std::int32_t fallback) const {
  QVariant v = qs_->value(key(section_, name));
  // A missing key falls back without a warning.
  if (!v.isValid()) return fallback;
  bool ok = false;
  // Parsed as 64-bit from trimmed text so that values past the 32-bit range are caught: " 42 "
  // reads as 42, while 3000000000 or 4x falls back with a warning.
  qlonglong n = v.toString().trimmed().toLongLong(&ok);
  if (!ok || n < INT32_MIN || n > INT32_MAX) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": not a whole number; using " +
         std::to_string(fallback));
    return fallback;
  }
  return static_cast<std::int32_t>(n);
}

std::string SettingsStore::readString(std::string_view name, std::string_view fallbackSjis) const {
  QVariant v = qs_->value(key(section_, name));
  if (!v.isValid()) return std::string(fallbackSjis);
  // An unquoted value with commas comes back as a list; the text is what was written.
  QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(",") : v.toString();
  // Text with characters Shift-JIS lacks cannot reach the engine, so it falls back with a warning.
  auto sjis = utf8ToSjis(text.toStdString());
  if (!sjis) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": " + sjis.error().fault +
         "; using the default");
    return std::string(fallbackSjis);
  }
  return *sjis;
}

bool SettingsStore::writeInt(std::string_view name, std::int32_t value) {
  // Every single write syncs the whole file.
  qs_->setValue(key(section_, name), value);
  return flush();
}

bool SettingsStore::writeString(std::string_view name, std::string_view sjis) {
  qs_->setValue(key(section_, name), QString::fromStdString(sjisToUtf8(sjis)));
  return flush();
}

bool SettingsStore::writeInts(std::span<const std::pair<std::string, std::int32_t>> values) {
  // Values the file already holds are not written again: rewriting the whole file for
  // nothing would only cost a flush to the disk.
  bool changed = false;
  for (const auto& [name, value] : values) {
    const QVariant now = qs_->value(key(section_, name));
    // Compared as text, so a stored "05" differs from 5 and is rewritten.
    if (now.isValid() && now.toString() == QString::number(value)) continue;
    qs_->setValue(key(section_, name), value);
    changed = true;
  }
  return changed ? flush() : true;
}

bool SettingsStore::flush() {
  QFileInfo info(QString::fromStdString(file_));
  // The folder is made first, so a first write into a missing config folder can land.
  QDir().mkpath(info.absolutePath());
  qs_->sync();
  if (qs_->status() != QSettings::NoError) {
    warn(file_ + ": cannot write the settings file");
    return false;
  }
  return true;
}

std::string SettingsStore::defaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

std::string SettingsStore::defaultFile() {
  return defaultFolder() + "/HOLVA.ini";
}

std::string SettingsStore::siblingFile(const std::string& settingsFile) {
  QFileInfo info(QString::fromStdString(settingsFile));
  // The same folder as settingsFile, made absolute.
  return (info.absolutePath() + "/GLOAMWICK.ini").toStdString();
}

}  // namespace torvan
