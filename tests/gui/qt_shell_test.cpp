// The desktop shell against a real X server: layout, the quit menu and close question,
// input reaching the engine through the scaled screen, the right-click menu, pictures,
// keys, the single-instance lock, and the demo game played with real clicks and keys.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../test_support.h"
#include "archive/archive_writer.h"
#include "base/sjis.h"
#include "base/surface.h"
#include "platform/qt/game_session.h"
#include "platform/qt/instance_lock.h"
#include "platform/qt/key_mapping.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/scene_mapping.h"
#include "platform/qt/screen_widget.h"
#include "script/choices.h"
#include "script/waits.h"
#ifdef TORVAN_HAVE_GAMEPAD
#include <SDL.h>
#endif

namespace torvan {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "torvan_gui_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] const auto* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QString utf8(const char* s) {
  return QString::fromUtf8(s);
}

// Acts on the first visible top-level widget of type W once one appears (a menu or a
// message box opened by a nested event loop). After five seconds it gives up and closes
// whatever popup or modal box is open, so that a missing window fails the test instead
// of hanging it.
template <class W>
void whenShown(std::function<void(W*)> act, bool* gaveUp = nullptr) {
  auto* timer = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, polls, act, gaveUp] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(w);
        return;
      }
    }
    if (++*polls < 500) return;
    timer->stop();
    timer->deleteLater();
    if (gaveUp) *gaveUp = true;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
  });
  timer->start(10);
}

void clickBoxButton(QMessageBox* box, QMessageBox::StandardButton which) {
  QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// A game folder with a one-entry script archive whose "main" waits for a page, and a
// fresh settings file and save folder, shown in a window with its loops running.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string script;
    for (const std::string& line : lines_) {
      script += line;
      script.push_back('\0');
    }
    ArchiveSource main{"main", Bytes(script.begin(), script.end())};
    ASSERT_TRUE(writeArchive(dir_.file("qz_data.tvn"), std::span(&main, 1), ArchiveLayout::Script));
    std::filesystem::create_directories(dir_.file("save"));
    options_.gameDir = dir_.path();
    options_.saveDir = dir_.file("save");
    options_.settingsFile = dir_.file("HOLVA.ini");
    options_.seed = 1;
    session_ = std::make_unique<GameSession>(options_, shell_);
    session_->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The first idle pass (the first story step) runs from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().run.firstStep; }, 2000));
  }
  void TearDown() override { session_.reset(); }

  MainWindow& window() { return session_->window(); }
  Engine& engine() { return session_->engine(); }
  ScreenWidget* pb() { return window().gameScreen(); }

  // Resizes the window and waits until the screen has its new size.
  void resizeWindow(QSize size) {
    window().resize(size);
    QSize pbSize(size.width(), size.height() - MainWindow::kToolStripHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pb()->size() == pbSize; }, 2000));
  }

  test::TempDir dir_;
  std::vector<std::string> lines_ = {";shell test", "\\"};  // "main", line by line
  EngineOptions options_;
  ShellOptions shell_;
  std::unique_ptr<GameSession> session_;
};

TEST_F(ShellTest, WindowShowsToolStripAboveTheScreen) {
  EXPECT_EQ(window().windowTitle(), utf8("霧灯姫"));
  EXPECT_EQ(window().size(), QSize(800, 624));
  EXPECT_EQ(pb()->objectName(), "PB");
  EXPECT_EQ(pb()->geometry(), QRect(0, 24, 800, 600));
  QFrame* panel = window().findChild<QFrame*>("Panel1");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->geometry().top(), 0);
  EXPECT_EQ(panel->height(), 24);

  // Menu level 3 at start-up: quitting and the settings are offered.
  struct Expected {
    const char* name;
    const char* caption;
    bool enabled;
  };
  const Expected buttons[] = {{"SpeedButton1", "終了", true},
                              {"SpeedButton4", "ロード", false},
                              {"SpeedButton3", "セーブ", false},
                              {"SpeedButton2", "設定", true}};
  int lastRight = -1;
  for (const Expected& e : buttons) {
    SCOPED_TRACE(e.name);
    auto* b = window().findChild<QToolButton*>(e.name);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->text(), utf8(e.caption));
    EXPECT_EQ(b->isEnabled(), e.enabled);
    EXPECT_TRUE(panel->geometry().contains(b->mapTo(&window(), b->rect().center())));
    EXPECT_GT(b->x(), lastRight);  // left to right in this order
    lastRight = b->geometry().right();
  }
  auto* saveEdit = window().findChild<QToolButton*>("SpeedButton5");
  ASSERT_NE(saveEdit, nullptr);
  EXPECT_EQ(saveEdit->text(), utf8("セーブ編集"));
  EXPECT_FALSE(saveEdit->isVisible());
  auto* trackBar = window().findChild<QSlider*>("TrackBar1");
  ASSERT_NE(trackBar, nullptr);
  EXPECT_FALSE(trackBar->isVisible());
  EXPECT_EQ(trackBar->minimum(), 1);
  EXPECT_EQ(trackBar->maximum(), 10);
  auto* timer1 = window().findChild<QTimer*>("Timer1");
  ASSERT_NE(timer1, nullptr);
  EXPECT_TRUE(timer1->isActive());
  EXPECT_EQ(timer1->interval(), 55);

  // The engine's button states reach the strip: greying quitting shows there.
  engine().run.gameMode = kWindowHidden;
  engine().applyToolStrip();
  EXPECT_FALSE(window().findChild<QToolButton*>("SpeedButton1")->isEnabled());
  engine().run.gameMode = kStory;
  engine().applyToolStrip();
  EXPECT_TRUE(window().findChild<QToolButton*>("SpeedButton1")->isEnabled());
}

TEST_F(ShellTest, QuitMenuThenConfirmationClosesTheWindow) {
  QStringList shownItems;
  bool menuGaveUp = false, boxGaveUp = false;
  QString question;
  whenShown<QMenu>(
      [&](QMenu* menu) {
        QAction* quit = nullptr;
        for (QAction* a : menu->actions()) {
          if (a->isVisible()) shownItems << a->text();
          if (a->text() == utf8("ゲーム終了")) quit = a;
        }
        if (!quit) {
          ADD_FAILURE() << "the quit menu has no item ゲーム終了";
          menu->close();
          return;
        }
        // The close question is asked from inside the menu's answer.
        whenShown<QMessageBox>(
            [&](QMessageBox* box) {
              question = box->text();
              clickBoxButton(box, QMessageBox::Ok);
            },
            &boxGaveUp);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
      },
      &menuGaveUp);
  QTest::mouseClick(window().toolButton(ToolButton::Quit), Qt::LeftButton);

  EXPECT_FALSE(menuGaveUp);
  EXPECT_FALSE(boxGaveUp);
  EXPECT_EQ(shownItems, QStringList({utf8("タイトルへ戻る"), utf8("ゲーム終了")}));
  EXPECT_EQ(question, utf8("ゲームを終了しますか？"));
  EXPECT_TRUE(engine().closed());
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(window().looping());
}

TEST_F(ShellTest, IdlePassIsNotNestedInsideAMenuButTimer1Ticks) {
  std::int64_t framesInMenu = -1, ticksInMenu = -1;
  bool gaveUp = false;
  whenShown<QMenu>(
      [&](QMenu* menu) {
        const auto frame = engine().run.frame;
        const auto tick = engine().run.tick;
        QTest::qWait(200);  // several idle passes and timer ticks would fall due
        framesInMenu = engine().run.frame - frame;
        ticksInMenu = engine().run.tick - tick;
        menu->close();
      },
      &gaveUp);
  QTest::mouseClick(window().toolButton(ToolButton::Quit), Qt::LeftButton);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(framesInMenu, 0);
  EXPECT_GE(ticksInMenu, 1);
  // The pass that fell due meanwhile runs once the menu's engine call has returned.
  const auto frame = engine().run.frame;
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine().run.frame > frame; }, 1000));
  EXPECT_FALSE(engine().closed());
}

TEST_F(ShellTest, CancelledCloseKeepsTheGameRunning) {
  bool gaveUp = false;
  whenShown<QMessageBox>([](QMessageBox* box) { clickBoxButton(box, QMessageBox::Cancel); },
                         &gaveUp);
  EXPECT_FALSE(window().close());
  EXPECT_FALSE(gaveUp);
  EXPECT_FALSE(engine().closed());
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(window().looping());
  // The loop goes on after the refusal.
  const auto frame = engine().run.frame;
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine().run.frame > frame; }, 1000));
}

TEST_F(ShellTest, ClickOnTheScreenReachesTheEngine) {
  auto& sys = engine().vars.sys;
  engine().page.windowState = 1;  // the panel is shown
  sys[sys::kAutoSpeed] = 5;
  QTest::mouseClick(pb(), Qt::LeftButton, {}, QPoint(400, 300));
  EXPECT_EQ(sys[sys::kAutoSpeed], 0);  // a click stops auto

  engine().run.sleepTicks = -1;
  QTest::mouseClick(pb(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(engine().run.sleepTicks, 0);  // a click ends a sleep that waits for one
}

// Window sizes that show the scene at a scale with bars on both sides, as a player
// resizing the window gets them.
struct Scaled {
  double scale;
  int bar;  // logical pixels of black on either side
};
QSize windowFor(Scaled s) {
  return QSize(static_cast<int>(800 * s.scale) + 2 * s.bar,
               static_cast<int>(600 * s.scale) + MainWindow::kToolStripHeight);
}

TEST_F(ShellTest, ScaledScreenKeepsAspectAndMapsClicksToTheScene) {
  auto& sys = engine().vars.sys;
  engine().page.windowState = 1;  // the panel is shown
  for (Scaled s : {Scaled{0.75, 50}, Scaled{1, 30}, Scaled{1.5, 50}, Scaled{2, 20}}) {
    SCOPED_TRACE(s.scale);
    resizeWindow(windowFor(s));
    const QRect picture = pb()->pictureRect();
    EXPECT_EQ(picture,
              QRect(s.bar, 0, static_cast<int>(800 * s.scale), static_cast<int>(600 * s.scale)));
    EXPECT_EQ(pb()->toScene(QPointF(picture.center()) + QPointF(0.5, 0.5)), QPoint(400, 300));

    // Through real clicks: the auto bar (x 750..773) picks the speed from the scene y,
    // nine scene pixels a speed; 452 and 453 are the two sides of the first border.
    // Shrunk, a screen pixel covers more than one scene pixel and only the middles of
    // the bands are sure to be reached.
    struct Click {
      int sceneY;
      int speed;
    };
    std::vector<Click> clicks = {{448, 1}, {511, 8}};
    if (s.scale >= 1) clicks = {{448, 1}, {452, 1}, {453, 2}, {507, 8}, {533, 10}};
    for (Click c : clicks) {
      SCOPED_TRACE(c.sceneY);
      sys[sys::kAutoSpeed] = 5;
      QTest::mouseClick(pb(), Qt::LeftButton, {}, pb()->fromScene(QPoint(760, c.sceneY)));
      EXPECT_EQ(sys[sys::kAutoSpeed], c.speed);
    }
    // A click on the bars beside the picture still reaches the scene, at its edge.
    sys[sys::kAutoSpeed] = 5;
    QTest::mouseClick(pb(), Qt::LeftButton, {}, QPoint(s.bar / 2, 200));
    EXPECT_EQ(sys[sys::kAutoSpeed], 0);
  }
}

// Started as `torvan --scale 1.5 --filter smooth` would start it.
class ScaledStartTest : public ShellTest {
 protected:
  ScaledStartTest() {
    shell_.scale = 1.5;
    shell_.filter = ScaleFilter::Smooth;
  }
};

TEST_F(ScaledStartTest, WindowOpensAtTheScaleAndNeverBeyondTheDesktop) {
  EXPECT_EQ(window().size(), QSize(1200, 900 + MainWindow::kToolStripHeight));
  EXPECT_EQ(pb()->pictureRect(), QRect(0, 0, 1200, 900));
  EXPECT_EQ(pb()->filter(), ScaleFilter::Smooth);

  // Far larger than the desktop: as large as fits, with the aspect kept.
  window().setSceneScale(16);
  const QRect room = window().screen()->availableGeometry();
  EXPECT_TRUE(room.contains(window().frameGeometry())) << window().frameGeometry().width();
  const QRect picture = pb()->pictureRect();
  EXPECT_TRUE(picture.width() == pb()->width() || picture.height() == pb()->height());
  EXPECT_GT(picture.width(), 1200);
}

// A one-pixel checkerboard of red and white: every blended pixel shows as neither.
Surface checkerboard() {
  Surface board;
  board.resize(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      std::uint8_t* p = board.row(y) + 3 * x;
      const bool white = (x + y) % 2 != 0;
      p[0] = p[1] = white ? 255 : 0;
      p[2] = 255;
    }
  return board;
}

TEST_F(ShellTest, FiltersDrawTheSceneOntoTheScreensPixels) {
  session_->host().present(checkerboard(), Rect{0, 0, 800, 600});
  const qreal dpr = pb()->devicePixelRatioF();
  for (Scaled s : {Scaled{1, 40}, Scaled{1.5, 30}, Scaled{2, 10}}) {
    for (ScaleFilter filter : {ScaleFilter::Sharp, ScaleFilter::Smooth}) {
      const bool sharp = filter == ScaleFilter::Sharp;
      SCOPED_TRACE(std::to_string(s.scale) + (sharp ? " sharp" : " smooth"));
      resizeWindow(windowFor(s));
      pb()->setFilter(filter);
      // Grabbed at the screen's own resolution: one pixel of the image is one pixel
      // of the screen, however large the device pixel ratio.
      const QImage shown = pb()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRect target = pb()->devicePictureRect();
      ASSERT_EQ(shown.size(), deviceSize(pb()->size(), dpr));
      const double factor = s.scale * dpr;
      EXPECT_EQ(target.width(), std::lround(800 * factor));
      // The bars stay black.
      EXPECT_EQ(QColor(shown.pixel(target.left() - 1, target.center().y())), QColor(Qt::black));
      EXPECT_EQ(QColor(shown.pixel(target.right() + 1, target.center().y())), QColor(Qt::black));
      EXPECT_EQ(QColor(shown.pixel(target.left(), target.top())), QColor(255, 0, 0));
      // The share of pixels that show one scene pixel unblended.
      long pure = 0, all = 0;
      for (int y = target.top() + 2; y < target.bottom() - 2; y += 3)
        for (int x = target.left() + 2; x < target.right() - 2; ++x) {
          const QRgb c = shown.pixel(x, y) & 0xFFFFFF;
          pure += c == 0xFF0000 || c == 0xFFFFFF;
          ++all;
        }
      const double share = double(pure) / double(all);
      const bool whole = std::abs(factor - std::round(factor)) < 1e-9;
      if (whole && (sharp || factor == 1)) {
        EXPECT_EQ(share, 1.0);  // pixel for pixel: nothing blended, nothing scaled twice
        // And in the right place: the scene pixel under each screen pixel.
        for (QPoint d : {QPoint(0, 0), QPoint(3, 1), QPoint(17, 9)}) {
          const QPoint scene(static_cast<int>(d.x() / factor), static_cast<int>(d.y() / factor));
          const QRgb want = (scene.x() + scene.y()) % 2 ? 0xFFFFFF : 0xFF0000;
          EXPECT_EQ(shown.pixel(target.topLeft() + d) & 0xFFFFFF, want) << d.x() << "," << d.y();
        }
      } else if (sharp) {
        // Between whole factors only the edges of each enlarged pixel blend.
        EXPECT_GT(share, 0.3);
      } else {
        EXPECT_LT(share, 0.1);  // bilinear blends nearly everything
      }
    }
  }
}

// Finds a menu's action by its caption, or fails the test.
QAction* menuAction(QMenu* menu, const char* caption) {
  for (QAction* a : menu->actions())
    if (a->text() == utf8(caption)) return a;
  ADD_FAILURE() << "the menu has no item " << caption;
  return nullptr;
}

TEST_F(ShellTest, RightClickMenuOpensBesideThePointerOnAScaledScreen) {
  // 16 scene pixels right of the pointer, through the scaling, at every size.
  for (Scaled s : {Scaled{1.5, 50}, Scaled{2, 10}, Scaled{0.75, 50}}) {
    SCOPED_TRACE(s.scale);
    // A menu that would reach below the desktop is moved up by Qt: only windows that fit
    // the desktop show the placement.
    if (windowFor(s).height() + 400 > window().screen()->availableGeometry().height()) continue;
    resizeWindow(windowFor(s));
    QPoint menuAt;
    bool gaveUp = false;
    whenShown<QMenu>(
        [&](QMenu* menu) {
          menuAt = menu->pos();
          menu->close();
        },
        &gaveUp);
    QTest::mouseClick(pb(), Qt::RightButton, {}, pb()->fromScene(QPoint(100, 200)));
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(menuAt, pb()->mapToGlobal(pb()->fromScene(QPoint(116, 200))));
  }
  const QPoint clicked = pb()->fromScene(QPoint(100, 200));
  QPoint menuAt;
  bool shownChecked = false, checkable = false, backlogEnabled = false, titleEnabled = false;
  bool gaveUp = false;
  whenShown<QMenu>(
      [&](QMenu* menu) {
        menuAt = menu->pos();
        QAction* buttons = menuAction(menu, "ボタン表示");
        QAction* backlog = menuAction(menu, "バックログ");
        QAction* title = menuAction(menu, "タイトルへ戻る");
        QAction* autoPlay = menuAction(menu, "オートプレイ");
        if (!buttons || !backlog || !title || !autoPlay) {
          menu->close();
          return;
        }
        checkable = buttons->isCheckable();
        shownChecked = buttons->isChecked();
        backlogEnabled = backlog->isEnabled();
        titleEnabled = title->isEnabled();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(autoPlay).center());
      },
      &gaveUp);
  QTest::mouseClick(pb(), Qt::RightButton, {}, clicked);
  EXPECT_FALSE(gaveUp);
  // 16 scene pixels right of the pointer, through the scaling.
  EXPECT_EQ(menuAt, pb()->mapToGlobal(pb()->fromScene(QPoint(116, 200))));
  EXPECT_TRUE(checkable);
  EXPECT_TRUE(shownChecked);
  EXPECT_TRUE(backlogEnabled);
  EXPECT_TRUE(titleEnabled);  // it asks through the in-scene prompt
  EXPECT_EQ(engine().vars.sys[sys::kAutoSpeed], 5);
  EXPECT_FALSE(engine().run.popupOpen);

  // Hiding the buttons takes the check away the next time.
  engine().vars.sys[sys::kButtonsHidden] = 1;
  whenShown<QMenu>(
      [&](QMenu* menu) {
        if (QAction* buttons = menuAction(menu, "ボタン表示")) shownChecked = buttons->isChecked();
        menu->close();
      },
      &gaveUp);
  QTest::keyClick(&window(), Qt::Key_X);
  EXPECT_FALSE(gaveUp);
  EXPECT_FALSE(shownChecked);
}

TEST_F(ShellTest, PresentedAreaIsPaintedInItsColours) {
  Surface red;
  red.resize(800, 600);
  red.fill(0, 0, 255);  // blue, green, red
  session_->host().present(red, Rect{10, 20, 30, 40});
  QImage shown = pb()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(10, 20)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(39, 59)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(9, 20)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(40, 60)), QColor(0, 0, 0));

  // A width whose rows are padded: the stride, not the width, steps from row to row.
  Surface odd;
  odd.resize(801, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 801; ++x) odd.row(y)[x * 3 + 1] = static_cast<std::uint8_t>(80 * y + 40);
  session_->host().present(odd, Rect{0, 0, 801, 3});
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(QColor(pb()->picture().pixel(799, y)), QColor(0, 80 * y + 40, 0)) << y;

  // The shake shifts the picture inside PB and uncovers black.
  session_->host().setWindowOffset(5, 0);
  shown = pb()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(15, 20)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(2, 300)), QColor(0, 0, 0));
}

TEST_F(ShellTest, KeysReachTheEngine) {
  auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool repeat,
                  const QString& text = {}) {
    QKeyEvent e(type, key, mods, text, repeat);
    QApplication::sendEvent(&window(), &e);
  };
  // Holding Ctrl skips; the repeats of a held Ctrl must not toggle skipping off again.
  send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, false);
  EXPECT_EQ(engine().run.skipState, 1);
  send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, true);
  send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, true);
  EXPECT_EQ(engine().run.skipState, 1);
  send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, false);
  EXPECT_EQ(engine().run.skipState, 0);

  // Space is a character: auto on at the last speed. Held, its repeats do not switch
  // it off again.
  QTest::keyClick(&window(), Qt::Key_Space);
  EXPECT_EQ(engine().vars.sys[sys::kAutoSpeed], 5);
  send(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true, " ");
  EXPECT_EQ(engine().vars.sys[sys::kAutoSpeed], 5);

  // Tab is the game's, not focus navigation: with right-click mode 2 it starts skipping.
  engine().settings.rcMode = 2;
  engine().vars.sys[sys::kAutoSpeed] = 0;
  QTest::keyClick(&window(), Qt::Key_Tab);
  EXPECT_EQ(engine().run.skipState, 1);
}

#ifdef TORVAN_HAVE_GAMEPAD
// A pad plugged in while the game runs is found by the polls on Timer1, and its X
// switches auto as Space does.
TEST_F(ShellTest, GamepadIsReadOnTheTimerAndPlugsInWhileRunning) {
  // SDL counts its users: the session's pads and this test's share one subsystem.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
  const int index =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0);
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  ASSERT_EQ(engine().vars.sys[sys::kAutoSpeed], 0);
  QTest::qWait(3 * MainWindow::kTimerMs);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine().vars.sys[sys::kAutoSpeed] != 0; }, 2000));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 0);
  QTest::qWait(3 * MainWindow::kTimerMs);
  EXPECT_NE(engine().vars.sys[sys::kAutoSpeed], 0);  // a held button acts once
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
#endif

// The T key reads pages aloud when this machine has a speech engine, and otherwise says
// there is none and changes nothing.
TEST_F(ShellTest, ReadAloudKeyFollowsTheSpeechEngine) {
  ASSERT_NE(engine().textOut.reader, nullptr);
  const bool speech = engine().textOut.reader->available();
  QTest::keyClick(&window(), Qt::Key_T);
  EXPECT_EQ(engine().textOut.readAloud, speech);
}

// --text-out-clipboard: a page that has finished typing is on the clipboard, speaker and
// lines as --text-out writes them.
class ClipboardShellTest : public ShellTest {
 protected:
  void SetUp() override {
    QGuiApplication::clipboard()->setText("before");
    lines_ = {">Mio", "Good morning.", "\\"};
    shell_.textOutClipboard = true;
    ShellTest::SetUp();
  }
};

TEST_F(ClipboardShellTest, FinishedPageIsOnTheClipboard) {
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return QGuiApplication::clipboard()->text() == utf8("【Mio】\nGood morning."); }, 5000))
      << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ShellTest, FullScreenLayoutsHideTheToolStripUntilCalled) {
  QFrame* panel = window().findChild<QFrame*>("Panel1");
  ASSERT_TRUE(session_->host().enterFullScreen(2));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  EXPECT_EQ(window().pos(), QPoint(0, 0));
  EXPECT_TRUE(window().windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(pb()->geometry(), QRect(0, 0, 800, 600));
  EXPECT_FALSE(panel->isVisible());

  QTest::mouseMove(pb(), QPoint(100, 10));
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 1000));
  QTest::mouseMove(pb(), QPoint(100, 300));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 1000));

  session_->host().leaveFullScreen();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
  EXPECT_FALSE(window().windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(pb()->geometry(), QRect(0, 24, 800, 600));

  // F11 from the shell: full screen with the picture fitted, and back.
  QTest::keyClick(&window(), Qt::Key_F11);
  EXPECT_TRUE(window().windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(engine().display.fullScreen, 1);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return pb()->geometry() == window().rect(); }, 1000));
  // The strip is called up by the top-left corner of the scene, judged in scene pixels
  // however large the picture is shown.
  struct Hover {
    QPoint scene;
    bool shown;
  };
  for (const Hover& h : {Hover{{399, 29}, true}, Hover{{401, 10}, false}, Hover{{10, 12}, true},
                         Hover{{10, 31}, false}}) {
    SCOPED_TRACE(h.scene.x() * 1000 + h.scene.y());
    QTest::mouseMove(pb(), pb()->fromScene(h.scene));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() == h.shown; }, 1000));
  }
  QTest::keyClick(&window(), Qt::Key_F11);
  EXPECT_FALSE(window().windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(engine().display.fullScreen, 0);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().size() == QSize(800, 624); }, 1000));
  EXPECT_EQ(pb()->geometry(), QRect(0, 24, 800, 600));
}

// The demo game, built once from its sources, played in the window.
class DemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test::TempDir;
    const std::string cmd = std::string("bash ") + TORVAN_DEMO_SOURCE + "/build-demo.sh " +
                            TORVAN_TOOL + " " + folder_->file("game") + " >/dev/null";
    built_ = std::system(cmd.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(built_) << "the demo game could not be built";
    std::filesystem::create_directories(saves_.file("save"));
    EngineOptions options;
    options.gameDir = folder_->file("game");
    options.saveDir = saves_.file("save");
    options.settingsFile = saves_.file("HOLVA.ini");
    options.screenshotDir = saves_.file("shots");
    options.seed = 1;
    session_ = std::make_unique<GameSession>(options);
    session_->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&session_->window()));
  }
  void TearDown() override { session_.reset(); }

  Engine& engine() { return session_->engine(); }
  ScreenWidget* pb() { return session_->window().gameScreen(); }

  // The story waits for the player and no sequence is running that a click would cut.
  bool waitsForPlayer() {
    return !engine().run.firstStep && engine().waitingForPlayer() && !engine().run.cutAllowed &&
           !engine().run.busy;
  }

  // Reads on as a player does, by clicks on the scene and the Enter key in turn, until a
  // choice is offered. False when none comes within the time.
  bool readToChoice(int timeoutMs) {
    // The demo first asks for the hero's name: Enter takes the one offered.
    whenShown<QDialog>([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
    QElapsedTimer clock;
    clock.start();
    bool byKey = false;
    while (clock.elapsed() < timeoutMs) {
      if (engine().closed()) return false;
      if (engine().run.choiceState != 0) return true;
      if (waitsForPlayer()) {
        if (byKey)
          QTest::keyClick(&session_->window(), Qt::Key_Return);
        else
          QTest::mouseClick(pb(), Qt::LeftButton, {}, pb()->fromScene(QPoint(400, 300)));
        byKey = !byKey;
      }
      QTest::qWait(30);
    }
    return false;
  }

  static test::TempDir* folder_;
  static bool built_;
  test::TempDir saves_;
  std::unique_ptr<GameSession> session_;
};

test::TempDir* DemoTest::folder_ = nullptr;
bool DemoTest::built_ = false;

TEST_F(DemoTest, ClicksAndKeysReadToTheFirstChoiceAndAClickTakesIt) {
  // Played in a window resized to show the scene at 1.5 times, with bars at the sides.
  session_->window().resize(QSize(1300, 900 + MainWindow::kToolStripHeight));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pb()->size() == QSize(1300, 900); }, 2000));
  ASSERT_TRUE(readToChoice(90000));
  EXPECT_EQ(pb()->pictureRect(), QRect(50, 0, 1200, 900));
  const QImage shown = pb()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(25, 450)), QColor(Qt::black));
  EXPECT_EQ(QColor(shown.pixel(1275, 450)), QColor(Qt::black));
  ASSERT_EQ(engine().run.choiceState, kChoiceWindow);
  const ChoiceList& list = engine().script.choices;
  ASSERT_EQ(list.count, 2);
  auto text = [&](int i) {
    return sjisToUtf8(std::string(list.texts[static_cast<std::size_t>(i)].data()));
  };
  EXPECT_EQ(text(0), "海へ向かう");
  EXPECT_EQ(text(1), "町へ戻る");

  // F12 writes the scene as the window shows it, at 800 x 600 whatever the window's size.
  QTest::keyClick(&session_->window(), Qt::Key_F12);
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(saves_.file("shots")))
    shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  const QImage written(QString::fromStdString(shots[0].string()));
  ASSERT_EQ(written.size(), QSize(800, 600));
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), pb()->picture());

  // The pointer onto the first choice lights it; a click there takes it once the
  // click that showed the list has settled.
  const std::optional<Point> first = choicePoint(engine(), 1);
  ASSERT_TRUE(first);
  const QPoint at = pb()->fromScene(QPoint(first->x, first->y));
  QTest::mouseMove(pb(), at);
  EXPECT_TRUE(QTest::qWaitFor([&] { return list.hovered == 1; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine().run.clickDebounce == 0; }, 2000));
  QTest::mouseClick(pb(), Qt::LeftButton, {}, at);
  EXPECT_EQ(engine().run.choiceState, 0);
  // The line after "海へ向かう" runs: V001 counts the trip to the sea.
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine().vars.val[1] == 1; }, 5000));
  EXPECT_EQ(engine().vars.val[2], 0);

  // The story goes on to its next wait; there the right-click menu turns auto on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForPlayer(); }, 30000));
  bool gaveUp = false;
  whenShown<QMenu>(
      [&](QMenu* menu) {
        QAction* autoPlay = menuAction(menu, "オートプレイ");
        if (!autoPlay) {
          menu->close();
          return;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(autoPlay).center());
      },
      &gaveUp);
  QTest::mouseClick(pb(), Qt::RightButton, {}, pb()->fromScene(QPoint(300, 200)));
  EXPECT_FALSE(gaveUp);
  EXPECT_NE(engine().vars.sys[sys::kAutoSpeed], 0);
  EXPECT_FALSE(engine().closed());
}

TEST_F(DemoTest, AWheelNotchOpensTheBacklogAndAVoiceMarkerReplaysItsVoice) {
  engine().settings.wheelMode = 1;
  // The demo first asks for the hero's name: Enter takes the one offered.
  whenShown<QDialog>([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
  // Reads on to the first voiced page.
  auto voiced = [&] {
    for (int i = 0; i < engine().log.count; ++i)
      if (engine().log.line(i) == "@V0001") return true;
    return false;
  };
  QElapsedTimer clock;
  clock.start();
  while (!(voiced() && waitsForPlayer()) && clock.elapsed() < 60000) {
    if (waitsForPlayer())
      QTest::mouseClick(pb(), Qt::LeftButton, {}, pb()->fromScene(QPoint(400, 300)));
    QTest::qWait(30);
  }
  ASSERT_TRUE(voiced() && waitsForPlayer());
  ASSERT_EQ(engine().run.choiceState, 0);

  // A trackpad's two half notches make one notch up.
  auto wheel = [&](int delta) {
    const QPointF at = pb()->fromScene(QPoint(400, 300));
    QWheelEvent event(at, pb()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pb(), &event);
  };
  wheel(60);
  EXPECT_FALSE(engine().run.backlogOpen);
  wheel(60);
  ASSERT_TRUE(engine().run.backlogOpen);
  EXPECT_EQ(engine().run.gameMode, kBacklog);

  // White text stands over the darkened scene.
  const QImage shown = pb()->grab().toImage();
  const QRect list(pb()->fromScene(QPoint(150, 10)), pb()->fromScene(QPoint(405, 560)));
  int white = 0;
  for (int y = list.top(); y <= list.bottom(); ++y)
    for (int x = list.left(); x <= list.right(); ++x) {
      const QRgb p = shown.pixel(x, y);
      white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
    }
  EXPECT_GT(white, 300);

  // The voice's marker replays it.
  int row = -1;
  for (int i = 0; i < BacklogViewer::kRows; ++i)
    if (engine().backlog.rowVoices[std::size_t(i)] == "V0001") row = i;
  ASSERT_GE(row, 1);
  engine().sound.started.clear();
  QTest::mouseClick(pb(), Qt::LeftButton, {}, pb()->fromScene(QPoint(170, 10 + 19 * row + 9)));
  bool replayed = false;
  for (const SoundStart& s : engine().sound.started) replayed = replayed || s.name == "V0001";
  EXPECT_TRUE(replayed);

  // A right click closes it; the story waits where it was.
  QTest::mouseClick(pb(), Qt::RightButton, {}, pb()->fromScene(QPoint(400, 300)));
  EXPECT_FALSE(engine().run.backlogOpen);
  EXPECT_TRUE(waitsForPlayer());
}

// Waiting at a page costs next to nothing: the click-wait icon animates on Timer1, but
// the idle passes rest until a tick or an input needs one, and the passes they skip are
// still counted. Run alone (ctest's idle_cpu) so that no other test's work is measured.
TEST_F(DemoTest, IdleCpuWaitingAtAPageStaysUnderOnePercentOfACore) {
  whenShown<QDialog>([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });  // the name
  QElapsedTimer clock;
  clock.start();
  while (!(waitsForPlayer() && engine().run.waitMode == kPageWait)) {
    ASSERT_LT(clock.elapsed(), 30000) << "no page wait came";
    ASSERT_EQ(engine().run.choiceState, 0) << "read to a choice without a page wait";
    if (waitsForPlayer()) QTest::mouseClick(pb(), Qt::LeftButton, {}, pb()->fromScene({400, 300}));
    QTest::qWait(30);
  }
  ASSERT_EQ(engine().vars.sys[sys::kAutoSpeed], 0);
  // Let the click settle (its debounce runs on idle passes), then measure the real
  // event loop, blocked in its poll as in the player, for ten seconds.
  QTest::qWait(500);
  auto cpuMs = [] {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
  };
  const auto frame = engine().run.frame;
  const auto icon = engine().messageWindow.clickFrame;
  // Every half second: is an idle pass scheduled? Between ticks none should be.
  const QTimer* idleTimer = session_->window().findChild<QTimer*>("IdleTimer");
  ASSERT_NE(idleTimer, nullptr);
  int samples = 0, scheduled = 0;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    ++samples;
    if (idleTimer->isActive()) ++scheduled;
  });
  sampler.start(500);
  const double cpu0 = cpuMs();
  QElapsedTimer wall;
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(10000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = cpuMs() - cpu0;
  const double wallMs = double(wall.elapsed());
  sampler.stop();
  std::printf("idle: %.1f ms of CPU in %.0f ms waiting at a page (%.2f %% of a core)\n", cpu,
              wallMs, 100.0 * cpu / wallMs);

  EXPECT_EQ(engine().run.waitMode, kPageWait);
  // The icon moved on every tick (55 ms), and the frame counter kept pace with the
  // 30 ms passes as if every one had run.
  EXPECT_GE(engine().messageWindow.clickFrame - icon, int(wallMs / 55) - 20);
  EXPECT_GE(engine().run.frame - frame, std::int64_t(wallMs / 30) - 20);
  EXPECT_EQ(scheduled, 0) << "of " << samples << " samples";
  EXPECT_LT(cpu, wallMs / 100);
}

TEST(SceneMapping, FitsTheSceneWithItsAspectKept) {
  struct Case {
    QSize area;
    QRect picture;
  };
  const Case cases[] = {
      {{800, 600}, {0, 0, 800, 600}},       {{1600, 1200}, {0, 0, 1600, 1200}},
      {{1000, 600}, {100, 0, 800, 600}},    {{800, 700}, {0, 50, 800, 600}},
      {{1920, 1080}, {240, 0, 1440, 1080}}, {{0, 600}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.width());
    EXPECT_EQ(fitScene(c.area), c.picture);
  }
}

TEST(SceneMapping, MapsWidgetPixelsToScenePixels) {
  struct Case {
    QRect picture;
    QPoint widget;
    QPoint scene;
  };
  const Case cases[] = {
      {{0, 0, 800, 600}, {0, 0}, {0, 0}},          // 1:1 is the identity
      {{0, 0, 800, 600}, {799, 599}, {799, 599}},  //
      {{240, 0, 1440, 1080}, {240, 0}, {0, 0}},    // scaled and letterboxed
      {{240, 0, 1440, 1080}, {1679, 1079}, {799, 599}},
      {{240, 0, 1440, 1080}, {960, 540}, {400, 300}},
      {{240, 0, 1440, 1080}, {239, 500}, {-1, 278}},  // on the bar: outside the scene
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget.x());
    EXPECT_EQ(widgetToScene(c.widget, c.picture), c.scene);
  }
  EXPECT_EQ(widgetToSceneClamped(QPoint(239, 500), QRect(240, 0, 1440, 1080)), QPoint(0, 278));
  EXPECT_EQ(widgetToSceneClamped(QPoint(5000, -3), QRect(240, 0, 1440, 1080)), QPoint(799, 0));
  // Enlarged, every scene pixel is reached by the widget pixel the shell warps to.
  for (QPoint s : {QPoint(0, 0), QPoint(399, 299), QPoint(799, 599), QPoint(123, 456)})
    EXPECT_EQ(widgetToScene(sceneToWidget(s, QRect(240, 0, 1440, 1080)), QRect(240, 0, 1440, 1080)),
              s);
}

TEST(SceneMapping, PlansEachFilter) {
  struct Case {
    ScaleFilter filter;
    QSize target;
    int prescale;
    bool smooth;
  };
  const auto sharp = ScaleFilter::Sharp, smooth = ScaleFilter::Smooth;
  const Case cases[] = {
      {sharp, {800, 600}, 1, false},   {smooth, {800, 600}, 1, false},  // a plain copy
      {sharp, {1600, 1200}, 1, false}, {smooth, {1600, 1200}, 1, true},
      {sharp, {1200, 900}, 2, true},   {smooth, {1200, 900}, 1, true},
      {sharp, {2401, 1800}, 4, true},  {sharp, {1440, 1080}, 2, true},
      {sharp, {600, 450}, 1, true},    {smooth, {600, 450}, 1, true},  // shrunk: bilinear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target.width()) + (c.filter == sharp ? " sharp" : " smooth"));
    const ScalePlan plan = planScale(c.filter, c.target);
    EXPECT_EQ(plan.prescale, c.prescale);
    EXPECT_EQ(plan.smooth, c.smooth);
  }
  EXPECT_EQ(parseScaleFilter("sharp"), sharp);
  EXPECT_EQ(parseScaleFilter("smooth"), smooth);
  EXPECT_FALSE(parseScaleFilter("linear"));
}

TEST(SceneMapping, DevicePixelRatioMapsLogicalPositions) {
  // A logical 800 x 600 widget at ratio 1.5 has 1200 x 900 device pixels; the scene
  // fills them, and each logical pixel covers exactly one scene pixel again.
  const QRect picture = fitScene(deviceSize(QSize(800, 600), 1.5));
  EXPECT_EQ(picture, QRect(0, 0, 1200, 900));
  for (QPoint s : {QPoint(0, 0), QPoint(452, 453), QPoint(799, 599)})
    EXPECT_EQ(widgetToScene(sceneToWidget(s, picture, 1.5), picture, 1.5), s);
  // At ratio 2 a scene of 1600 x 1200 device pixels is 800 x 600 logical.
  EXPECT_EQ(widgetToScene(QPointF(10, 20), QRect(0, 0, 1600, 1200), 2.0), QPoint(10, 20));
}

TEST(KeyMapping, KeysAndCharacters) {
  EXPECT_EQ(gameKey(Qt::Key_Control)->key, Key::Ctrl);
  EXPECT_EQ(gameKey(Qt::Key_Backtab)->key, Key::Tab);
  EXPECT_EQ(gameKey(Qt::Key_Enter)->key, Key::Enter);
  EXPECT_EQ(gameKey(Qt::Key_F2)->key, Key::F2);
  EXPECT_EQ(gameKey(Qt::Key_F12)->key, Key::F12);
  EXPECT_EQ(gameKey(Qt::Key_Q)->letter, 'Q');
  EXPECT_FALSE(gameKey(Qt::Key_F5));

  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    char ch;
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", '\r'},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", '\b'},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1B},
      {Qt::Key_Space, Qt::NoModifier, " ", ' '},
      {Qt::Key_Z, Qt::NoModifier, "z", 'z'},
      {Qt::Key_Z, Qt::ShiftModifier, "Z", 'Z'},
      {Qt::Key_Z, Qt::NoModifier, "", 'z'},         // no text from the layout
      {Qt::Key_Z, Qt::ControlModifier, "\x1a", 0},  // Ctrl+Z is no letter
      {Qt::Key_Return, Qt::AltModifier, "\r", 0},   // Alt+Enter is the shell's
      {Qt::Key_1, Qt::NoModifier, "1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(gameCharacter(c.key, c.mods, QString::fromLatin1(c.text)), c.ch);
  }
  EXPECT_TRUE(actsOnRepeat(Qt::Key_Up));
  EXPECT_TRUE(actsOnRepeat(Qt::Key_Down));
  for (int key : {Qt::Key_Return, Qt::Key_Z, Qt::Key_Space, Qt::Key_W, Qt::Key_Tab, Qt::Key_Shift})
    EXPECT_FALSE(actsOnRepeat(key)) << key;
  EXPECT_TRUE(isFullScreenToggle(Qt::Key_F11, Qt::NoModifier));
  EXPECT_TRUE(isFullScreenToggle(Qt::Key_Return, Qt::AltModifier));
  EXPECT_FALSE(isFullScreenToggle(Qt::Key_Return, Qt::NoModifier));
}

// Restores an environment variable when the test ends.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name)
      : name_(name), set_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
  ~SavedVariable() {
    if (set_)
      qputenv(name_, value_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool set_;
  QByteArray value_;
};

// A second copy shows nothing, says in one line that the player runs already, and the
// first copy is asked to bring its window to the front.
TEST(SingleInstance, SecondCopyRaisesTheFirstAndEndsWithCode1) {
  test::TempDir tmp;
  const SavedVariable savedTmp("TMPDIR"), savedRun("XDG_RUNTIME_DIR");
  std::filesystem::create_directories(tmp.file("tmp"));
  std::filesystem::create_directories(tmp.file("run"));
  std::filesystem::permissions(tmp.file("run"), std::filesystem::perms::owner_all);
  qputenv("TMPDIR", QByteArray::fromStdString(tmp.file("tmp")));
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instanceLockPath(), tmp.file("tmp/TORVANENGINE.lock"));
  // The user's runtime folder wins where the desktop has one.
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(tmp.file("run")));
  const std::string lockPath = instanceLockPath();
  EXPECT_EQ(lockPath, tmp.file("run/TORVANENGINE.lock"));

  InstanceLock first(lockPath);
  ASSERT_EQ(first.acquire(), InstanceLock::State::Owned);
  int raised = 0;
  first.serveRaiseRequests([&] { ++raised; });
  const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
  char name[] = "torvan";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(runQtShell(1, argv, EngineOptions{}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("already running"), std::string::npos) << err;
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
  QElapsedTimer clock;
  clock.start();
  while (raised == 0 && clock.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(raised, 1);
}

// The socket beside the lock is replaced only when it is a socket (a dead copy's): a file
// or a FIFO someone put there is left as it is, and a second copy's request just fails.
TEST(SingleInstance, OnlyASocketBesideTheLockIsReplaced) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a file");
    test::TempDir tmp;
    const std::string lockPath = tmp.file("TORVANENGINE.lock");
    const std::string socketPath = lockPath + ".raise";
    if (fifo)
      ASSERT_EQ(::mknod(socketPath.c_str(), S_IFIFO | 0600, 0), 0);
    else
      test::writeText(socketPath, "not ours");
    InstanceLock first(lockPath);
    ASSERT_EQ(first.acquire(), InstanceLock::State::Owned);
    first.serveRaiseRequests([] {});
    InstanceLock second(lockPath);
    EXPECT_FALSE(second.askOwnerToRaise(200));
    struct stat st {};
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), fifo);
    if (!fifo) {
      EXPECT_EQ(test::readText(socketPath), "not ours");
    }
  }
}

// A lock that cannot be made, or one another user left, ends the start with one line that
// names the lock and says what to do.
TEST(SingleInstance, ALockThatCannotBeHadIsNamedWithWhatToDo) {
  test::TempDir tmp;
  const SavedVariable savedTmp("TMPDIR"), savedRun("XDG_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  char name[] = "torvan";
  char* argv[] = {name, nullptr};
  struct Case {
    const char* name;
    std::function<bool(const std::string& folder)> make;  // false: cannot be set up here
    const char* says;
  };
  // A file where the folder should be fails as a full or read-only folder does, for
  // root too.
  std::unique_ptr<QLockFile> others;
  const Case cases[] = {
      {"folder cannot hold it",
       [&](const std::string& folder) {
         test::writeText(folder, "");
         return true;
       },
       "make room there, or set TMPDIR"},
      {"another user's lock",
       [&](const std::string& folder) {
         std::filesystem::create_directories(folder);
         others =
             std::make_unique<QLockFile>(QString::fromStdString(folder + "/TORVANENGINE.lock"));
         return others->tryLock(0) &&
                ::chown((folder + "/TORVANENGINE.lock").c_str(), 4242, 4242) == 0;
       },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = tmp.file(c.name);
    if (!c.make(folder)) {
      ADD_FAILURE() << "cannot set up (not root?)";
      continue;
    }
    qputenv("TMPDIR", QByteArray::fromStdString(folder));
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runQtShell(1, argv, EngineOptions{}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(folder + "/TORVANENGINE.lock"), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
  }
}

}  // namespace
}  // namespace torvan
