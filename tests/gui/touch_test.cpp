// Touch on the game screen, through Qt's own touch test events at two sizes of the scene:
// each gesture does what the mouse input it stands for does, once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointingDevice>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "archive/archive_writer.h"
#include "core/engine.h"
#include "platform/qt/game_session.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/screen_widget.h"
#include "script/waits.h"

namespace torvan {
namespace {

QPointingDevice* touchScreen() {
  static QPointingDevice* device = QTest::createTouchDevice();
  return device;
}

// Five pages; the right button hides the message window (RC_MODE 1) and the wheel opens
// the backlog (WHEEL_MODE 1), both things a test can see without a modal menu.
class TouchTest : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    std::string script;
    for (const char* line : {";touch", "!S028=1", "one", "\\", "two", "\\", "three", "\\", "four",
                             "\\", "five", "\\"}) {
      script += line;
      script.push_back('\0');
    }
    ArchiveSource main{"main", Bytes(script.begin(), script.end())};
    ASSERT_TRUE(writeArchive(dir_.file("qz_data.tvn"), std::span(&main, 1), ArchiveLayout::Script));
    std::filesystem::create_directories(dir_.file("save"));
    test::writeText(dir_.file("HOLVA.ini"), "[KANOVELLA]\nRC_MODE=1\nWHEEL_MODE=1\n");
    options_.gameDir = dir_.path();
    options_.saveDir = dir_.file("save");
    options_.settingsFile = dir_.file("HOLVA.ini");
    options_.seed = 1;
    session_ = std::make_unique<GameSession>(options_, shell_);
    session_->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // Wider than the scene: black bars on either side of the picture.
    const double scale = GetParam();
    const QSize size(static_cast<int>(800 * scale) + 2 * kBar,
                     static_cast<int>(600 * scale) + MainWindow::kToolStripHeight);
    window().resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pb()->pictureRect().width() == int(800 * scale); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isPageWait(engine().run.waitMode); }, 3000));
  }
  void TearDown() override { session_.reset(); }

  MainWindow& window() { return session_->window(); }
  Engine& engine() { return session_->engine(); }
  ScreenWidget* pb() { return window().gameScreen(); }
  QPoint onPicture() { return pb()->fromScene(QPoint(400, 300)); }
  QPoint onBar() { return QPoint(kBar / 2, pb()->height() / 2); }
  int pages() { return engine().history.counter; }

  static constexpr int kBar = 60;
  test::TempDir dir_;
  EngineOptions options_;
  ShellOptions shell_;
  std::unique_ptr<GameSession> session_;
};

TEST_P(TouchTest, ATapIsOneLeftClickAndOnTheBarsARightClick) {
  const int before = pages();
  QTest::touchEvent(pb(), touchScreen()).press(0, onPicture());
  QTest::qWait(50);
  // Within the slop: still a tap, given where it was pressed.
  QTest::touchEvent(pb(), touchScreen()).release(0, onPicture() + QPoint(5, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pages() == before + 1; }, 2000));
  QTest::qWait(300);
  EXPECT_EQ(pages(), before + 1);  // no second click from mouse events made of the touch
  EXPECT_EQ(engine().run.gameMode, kStory);

  QTest::touchEvent(pb(), touchScreen()).press(0, onBar());
  QTest::touchEvent(pb(), touchScreen()).release(0, onBar());
  EXPECT_EQ(engine().run.gameMode, kWindowHidden);
  EXPECT_EQ(pages(), before + 1);
}

TEST_P(TouchTest, ALongPressIsARightClickWithARingAndNoClickAfter) {
  QTest::touchEvent(pb(), touchScreen()).press(0, onPicture());
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine().run.gameMode == kWindowHidden; }, 2000));
  // Lifting the finger afterwards is not a click (which would bring the window back).
  QTest::touchEvent(pb(), touchScreen()).release(0, onPicture());
  QTest::qWait(200);
  EXPECT_EQ(engine().run.gameMode, kWindowHidden);
}

TEST_P(TouchTest, AMovedPressIsNoTapAndASwipeUpTurnsTheWheelUp) {
  const int before = pages();
  const QPoint from = onPicture();
  QTest::touchEvent(pb(), touchScreen()).press(0, from);
  QTest::touchEvent(pb(), touchScreen()).move(0, from + QPoint(0, -30));
  QTest::touchEvent(pb(), touchScreen()).move(0, from + QPoint(5, -90));
  QTest::touchEvent(pb(), touchScreen()).release(0, from + QPoint(5, -90));
  EXPECT_TRUE(engine().run.backlogOpen);
  EXPECT_EQ(pages(), before);
  // The backlog, not the window put aside that a right click would give.
  EXPECT_EQ(engine().run.gameMode, kBacklog);
}

TEST_P(TouchTest, ATwoFingerTapOpensTheMenu) {
  bool menu = false;
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [&menu, poll] {
    if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      menu = true;
      poll->stop();
      poll->deleteLater();
      m->close();
    }
  });
  poll->start(10);
  const int before = pages();
  QTest::touchEvent(pb(), touchScreen())
      .press(0, onPicture())
      .press(1, onPicture() + QPoint(120, 0));
  QTest::touchEvent(pb(), touchScreen())
      .release(0, onPicture())
      .release(1, onPicture() + QPoint(120, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return menu; }, 3000));
  if (!menu) delete poll;
  EXPECT_EQ(pages(), before);
  EXPECT_EQ(engine().run.gameMode, kStory);
}

INSTANTIATE_TEST_SUITE_P(Scales, TouchTest, ::testing::Values(1.0, 1.5));

}  // namespace
}  // namespace torvan
