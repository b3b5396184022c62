#include "base/settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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

QString key(const std::string& section, std::string_view name) {
  return QString::fromStdString(section) + "/" + QString::fromUtf8(name.data(), name.size());
}

}  // namespace

SettingsStore::SettingsStore(std::string file, std::string section)
    : file_(std::move(file)), section_(std::move(section)) {
  // QSettings would open a FIFO and wait for ever, read a device or a huge file to its
  // end, and replace either with a file of its own at the first write.
  if (Status s = checkReadable(file_); !s) {
    warnOnce(s.error());
    return;
  }
  qs_ = std::make_unique<QSettings>(QString::fromStdString(file_), QSettings::IniFormat);
  // The store is written through QSaveFile: a temporary file renamed into place.
  qs_->setAtomicSyncRequired(true);
  if (qs_->status() == QSettings::FormatError) {
    // Rewriting it would keep what QSettings made of it and lose the rest.
    refused_ = true;
    warnOnce(Error{file_, "",
                   "not a readable settings file; every value reads as its default and the "
                   "file is left as it is"});
  }
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::contains(std::string_view name) const {
  return qs_ && qs_->contains(key(section_, name));
}

std::int32_t SettingsStore::readInt(std::string_view name, std::int32_t fallback) const {
  if (!qs_) return fallback;
  QVariant v = qs_->value(key(section_, name));
  if (!v.isValid()) return fallback;
  bool ok = false;
  qlonglong n = v.toString().trimmed().toLongLong(&ok);
  if (!ok || n < INT32_MIN || n > INT32_MAX) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": not a whole number; using " +
         std::to_string(fallback));
    return fallback;
  }
  return static_cast<std::int32_t>(n);
}

std::string SettingsStore::readString(std::string_view name, std::string_view fallbackSjis) const {
  if (!qs_) return std::string(fallbackSjis);
  QVariant v = qs_->value(key(section_, name));
  if (!v.isValid()) return std::string(fallbackSjis);
  // An unquoted value with commas comes back as a list; the text is what was written.
  QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(",") : v.toString();
  auto sjis = utf8ToSjis(text.toStdString());
  if (!sjis) {
    warn(file_ + ": " + section_ + "/" + std::string(name) + ": " + sjis.error().fault +
         "; using the default");
    return std::string(fallbackSjis);
  }
  return *sjis;
}

bool SettingsStore::writeInt(std::string_view name, std::int32_t value) {
  if (!mayWrite()) return false;
  qs_->setValue(key(section_, name), value);
  return flush();
}

bool SettingsStore::writeString(std::string_view name, std::string_view sjis) {
  if (!mayWrite()) return false;
  qs_->setValue(key(section_, name), QString::fromStdString(sjisToUtf8(sjis)));
  return flush();
}

bool SettingsStore::writeInts(std::span<const std::pair<std::string, std::int32_t>> values) {
  // Values the file already holds are not written again: rewriting the whole file for
  // nothing would only cost a flush to the disk.
  if (!qs_ || refused_) return false;
  bool changed = false;
  for (const auto& [name, value] : values) {
    const QVariant now = qs_->value(key(section_, name));
    if (now.isValid() && now.toString() == QString::number(value)) continue;
    if (!changed && !mayWrite()) return false;
    qs_->setValue(key(section_, name), value);
    changed = true;
  }
  return changed ? flush() : true;
}

bool SettingsStore::mayWrite() {
  if (!qs_ || refused_) return false;  // said when the store was opened
  // The one rule of every file the player owns, checked before anything is set: a
  // value set and refused would still be written when the store is destroyed.
  if (Status s = checkWritable(file_); !s) {
    warnOnce(Error{file_, "", s.error().fault + "; the settings are not saved"});
    return false;
  }
  return true;
}

bool SettingsStore::flush() {
  QFileInfo info(QString::fromStdString(file_));
  QDir().mkpath(info.absolutePath());
  qs_->sync();
  if (qs_->status() != QSettings::NoError) {
    warnOnce(Error{file_, "", "cannot write the settings file; the settings are not saved"});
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
  return (info.absolutePath() + "/GLOAMWICK.ini").toStdString();
}

}  // namespace torvan
