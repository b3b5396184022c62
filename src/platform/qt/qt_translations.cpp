/*
 * Loads Qt's Japanese catalogue into a translator owned by the application; if loading fails, it
 * deletes the translator, logs one warning and returns nullptr.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "base/log.h"

namespace torvan {

QTranslator* installQtTranslations(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* catalogue = new QTranslator(&app);
  if (!catalogue->load(QStringLiteral("qtbase_ja"), folder)) {
    delete catalogue;
    warn((folder + QStringLiteral("/qtbase_ja.qm: Qt's Japanese catalogue is missing; "
                                  "its buttons stay in English"))
             .toStdString());
    return nullptr;
  }
  // Installed only after a successful load, so a failed catalogue never reaches the application.
  QCoreApplication::installTranslator(catalogue);
  return catalogue;
}

}  // namespace torvan
