// Qt's own words in the game's language: the buttons under the close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <memory>

#include "../test_support.h"
#include "archive/archive_writer.h"
#include "platform/qt/game_session.h"
#include "platform/qt/qt_translations.h"

namespace torvan {
namespace {

// Installs Qt's translation catalogue, starts a session on a one-page script and asks the window
// to close. A polling timer reads the question box's text and button labels, then rejects the box,
// so the close is refused.
TEST(QtTranslations, CloseQuestionAnswersInJapanese) {
  QTranslator* catalogue = installQtTranslations(*QCoreApplication::instance());
  // A null catalogue means Qt's Japanese catalogue could not be loaded, and the test stops here.
  ASSERT_NE(catalogue, nullptr) << "Qt's Japanese catalogue (qt6-translations-l10n) is missing";
  // The other tests of this program expect Qt's words as they come.
  const std::unique_ptr<QTranslator> removeAfter(catalogue);

  test::TempDir dir;
  // The length argument keeps the embedded NULs that end each script line: 15 characters, NUL,
  // backslash, NUL makes 18.
  const std::string script(";close question\0\\\0", 18);
  ArchiveSource main{"main", Bytes(script.begin(), script.end())};
  ASSERT_TRUE(writeArchive(dir.file("qz_data.tvn"), std::span(&main, 1), ArchiveLayout::Script));
  std::filesystem::create_directories(dir.file("save"));
  EngineOptions options;
  options.gameDir = dir.path();
  options.saveDir = dir.file("save");
  options.settingsFile = dir.file("HOLVA.ini");
  GameSession session(options);
  session.start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&session.window()));

  QString question, ok, cancel;
  QTimer poll;
  // close() blocks in the modal box's own event loop, so only a timer firing inside that loop can
  // inspect the box.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    question = box->text();
    if (QAbstractButton* b = box->button(QMessageBox::Ok)) ok = b->text();
    if (QAbstractButton* b = box->button(QMessageBox::Cancel)) cancel = b->text();
    // Rejecting counts as Cancel, which is why close() is expected to return false.
    box->reject();
  });
  poll.start(10);
  // This is a fallback: after five seconds any modal dialog still open is rejected, so a box the
  // poll missed cannot hang the test.
  QTimer::singleShot(5000, [&] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
  });
  EXPECT_FALSE(session.window().close());
  EXPECT_EQ(question, QString::fromUtf8("ゲームを終了しますか？"));
  // Qt's catalogue leaves "OK" as it is and translates only Cancel.
  EXPECT_EQ(ok, QStringLiteral("OK"));
  EXPECT_EQ(cancel, QString::fromUtf8("キャンセル"));
}

}  // namespace
}  // namespace torvan
