// Engine dialogs as real widgets under an X server: the configuration dialog opened from
// the tool strip and worked with the mouse and keys, the name entry of "setname" with
// Japanese input and the input method's Enter, the save/load list saving, and loading
// after the player started again, and a list view sorted by its headers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "../test_support.h"
#include "archive/archive_writer.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "dialogs/dialog.h"
#include "platform/qt/dialog_view.h"
#include "platform/qt/game_session.h"
#include "platform/qt/screen_widget.h"
#include "save/slots.h"

namespace torvan {
namespace {

QString utf8(const char* s) {
  return QString::fromUtf8(s);
}

// Runs `act` on the engine's dialog once it is on the screen (it runs a loop of its own
// inside the engine call that opened it). A dialog that never shows fails the test; one
// still open after the action is taken down, so that nothing hangs.
void onDialog(std::function<void(DialogView*)> act, bool* shown) {
  auto* timer = new QTimer;
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, polls, act, shown] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* view = qobject_cast<DialogView*>(top);
      if (!view || !view->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      *shown = true;
      act(view);
      if (view->isVisible()) {
        ADD_FAILURE() << "the dialog is still open";
        view->model().close();
        view->done(0);
      }
      return;
    }
    if (++*polls < 500) return;
    timer->stop();
    timer->deleteLater();
  });
  timer->start(10);
}

template <class W>
W* child(DialogView* view, const char* name) {
  W* w = view->findChild<W*>(utf8(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void showPage(DialogView* view, const char* caption) {
  QTabBar* bar = view->tabs()->tabBar();
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabText(i) == utf8(caption))
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
  EXPECT_EQ(view->tabs()->tabText(view->tabs()->currentIndex()), utf8(caption));
}

// A game shown in the window whose "main" is the given scenario lines.
class GameWindow : public ::testing::Test {
 protected:
  void open(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& l : lines) {
      script += *utf8ToSjis(l);
      script.push_back('\0');
    }
    ArchiveSource main{"main", Bytes(script.begin(), script.end())};
    ASSERT_TRUE(writeArchive(dir_.file("qz_data.tvn"), std::span(&main, 1), ArchiveLayout::Script));
    std::filesystem::create_directories(dir_.file("save"));
    start();
  }
  // The player quits and starts the game again: a new session on the same folders.
  void restart() {
    session_.reset();
    start();
  }
  void start() {
    EngineOptions options;
    options.gameDir = dir_.path();
    options.saveDir = dir_.file("save");
    options.settingsFile = dir_.file("HOLVA.ini");
    options.seed = 1;
    session_ = std::make_unique<GameSession>(options);
    session_->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&session_->window()));
  }
  void TearDown() override { session_.reset(); }

  Engine& engine() { return session_->engine(); }
  MainWindow& window() { return session_->window(); }
  // The story waits for a click and nothing runs that the click would cut.
  bool waitsForPlayer() {
    return !engine().run.firstStep && engine().waitingForPlayer() && !engine().run.cutAllowed &&
           !engine().run.busy;
  }
  void clickScene() {
    ScreenWidget* pb = window().gameScreen();
    QTest::mouseClick(pb, Qt::LeftButton, {}, pb->fromScene(QPoint(400, 300)));
  }
  SettingsStore store() { return SettingsStore(dir_.file("HOLVA.ini"), "KANOVELLA"); }

  test::TempDir dir_;
  std::unique_ptr<GameSession> session_;
};

TEST_F(GameWindow, ConfigDialogFromTheToolStripMovesVolumeAndSwitchesToFullScreen) {
  open({"\\"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().run.firstStep; }, 2000));
  QToolButton* settings = window().toolButton(ToolButton::Settings);
  ASSERT_TRUE(settings->isEnabled());

  bool shown = false;
  onDialog(
      [&](DialogView* view) {
        EXPECT_EQ(view->windowTitle(), utf8("設定"));
        EXPECT_TRUE(engine().run.busy);
        // Centred on the game window.
        const QPoint offset = view->frameGeometry().center() - window().frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
        EXPECT_EQ(view->tabs()->tabText(view->tabs()->currentIndex()), utf8("シーン設定"));

        showPage(view, "音設定");
        QSlider* music = child<QSlider>(view, "ボリューム/BGM");
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->value(), -1800);
        music->setFocus();
        QTest::keyClick(music, Qt::Key_End);
        EXPECT_EQ(music->value(), 0);
        EXPECT_EQ(store().readInt("Vol3", 1), 0) << "written the moment it moved";
        EXPECT_EQ(engine().settings.vol3, 0);

        showPage(view, "システム設定");
        auto* full = child<QRadioButton>(view, "スクリーンモード/全画面");
        ASSERT_NE(full, nullptr);
        QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(4, full->height() / 2));
        EXPECT_TRUE(full->isChecked());
        EXPECT_EQ(store().readInt("SMode", 0), 1);
        EXPECT_EQ(window().fullScreenMode(), 0) << "the display switches at the close";
        QTest::mouseClick(child<QPushButton>(view, "閉じる"), Qt::LeftButton);
      },
      &shown);
  QTest::mouseClick(settings, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_EQ(window().fullScreenMode(), 1);
  EXPECT_EQ(engine().display.fullScreen, 1);
  EXPECT_FALSE(engine().run.busy);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().windowState() & Qt::WindowFullScreen; }, 2000));
}

TEST_F(GameWindow, NameEntryTakesJapaneseTextAndAnEnterThatCommitsItPressesNothing) {
  open({"*setname", "\\"});
  bool shown = false;
  onDialog(
      [&](DialogView* view) {
        EXPECT_EQ(view->windowTitle(), utf8("名前の変更"));
        EXPECT_TRUE(view->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(view->windowFlags() & Qt::WindowCloseButtonHint);
        auto* edit = child<QLineEdit>(view, "名前");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), utf8("蒼真"));
        EXPECT_FALSE(child<QLineEdit>(view, "名前2")->isVisible());
        EXPECT_EQ(view->focusWidget(), edit);

        // Esc and the window's close do not take it away.
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_FALSE(view->close());
        EXPECT_TRUE(view->isVisible());

        edit->clear();
        // The input method composes "ゆうき" and the Enter that confirms it reaches the
        // box: it must not press "ＯＫ".
        QInputMethodEvent preedit(utf8("ゆうき"), {});
        QApplication::sendEvent(edit, &preedit);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(view->isVisible());
        QInputMethodEvent commit;
        commit.setCommitString(utf8("ゆうき"));
        QApplication::sendEvent(edit, &commit);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(edit->text(), utf8("ゆうき"));

        // A refused name comes back as the previous one.
        edit->setText(utf8("ゆうきabc"));
        QTest::mouseClick(child<QPushButton>(view, "ＯＫ"), Qt::LeftButton);
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(edit->text(), utf8("蒼真"));

        edit->setText(utf8("ゆうき"));
        QTest::qWait(200);
        QTest::keyClick(edit, Qt::Key_Return);  // a plain Enter later is "ＯＫ"
      },
      &shown);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !engine().run.busy; }, 5000));
  EXPECT_EQ(sjisToUtf8(engine().vars.string(0)), "ゆうき");
  EXPECT_EQ(engine().vars.sys[6], 1);
  EXPECT_EQ(sjisToUtf8(store().readString("PlayerName", "")), "ゆうき");
}

TEST_F(GameWindow, SavesThroughTheListAndAfterARestartLoadsThereAndTheStoryGoesOn) {
  open(
      {"!S000=0;S028=1", ">A", "one", "\\", "!V001=1", "two", "\\", "!V001=2", "three", "\\", "="});
  ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForPlayer(); }, 5000));
  clickScene();
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine().vars.val[1] == 1 && waitsForPlayer(); }, 5000));

  auto rowRect = [](QTreeWidget* tree, int row) {
    tree->scrollToItem(tree->topLevelItem(row));
    return tree->visualItemRect(tree->topLevelItem(row));
  };
  bool shown = false;
  onDialog(
      [&](DialogView* view) {
        EXPECT_EQ(view->windowTitle(), utf8("セーブ"));
        auto* tree = child<QTreeWidget>(view, "スロット一覧");
        auto* comment = child<QLineEdit>(view, "コメント");
        ASSERT_TRUE(tree && comment);
        EXPECT_EQ(view->focusWidget(), tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, 4).center());
        EXPECT_EQ(tree->topLevelItem(4)->text(1), utf8(" 未登録"));
        EXPECT_FALSE(child<QPushButton>(view, "コメント登録(最大全角15文字)")->isEnabled());
        // Typed through the input method, as Japanese is.
        comment->setFocus();
        QInputMethodEvent typed;
        typed.setCommitString(utf8("二頁目"));
        QApplication::sendEvent(comment, &typed);
        QTest::mouseClick(child<QPushButton>(view, "セーブ"), Qt::LeftButton);
      },
      &shown);
  QTest::mouseClick(window().toolButton(ToolButton::Save), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !engine().run.busy; }, 5000));
  auto header = ReadSlotHeader(engine(), 5);
  ASSERT_TRUE(header);
  EXPECT_EQ(sjisToUtf8(header->comment()), "二頁目");

  restart();
  ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForPlayer(); }, 5000));
  EXPECT_EQ(engine().vars.val[1], 0);
  shown = false;
  onDialog(
      [&](DialogView* view) {
        EXPECT_EQ(view->windowTitle(), utf8("ロード"));
        auto* tree = child<QTreeWidget>(view, "スロット一覧");
        auto* thumbnail = child<QLabel>(view, "サムネイル");
        ASSERT_TRUE(tree && thumbnail);
        EXPECT_TRUE(thumbnail->pixmap().isNull());
        // Rows in slot order: no column shows a sort mark.
        EXPECT_EQ(tree->header()->sortIndicatorSection(), -1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, 4).center());
        EXPECT_EQ(tree->topLevelItem(4)->text(3), utf8("二頁目"));
        // The date column shows the whole date and time ("2026/12/13 12:34:56").
        EXPECT_EQ(tree->topLevelItem(4)->text(1).size(), 19);
        EXPECT_GE(tree->columnWidth(1),
                  static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(1));
        EXPECT_EQ(child<QLineEdit>(view, "コメント")->text(), utf8("二頁目"));
        EXPECT_EQ(thumbnail->pixmap().size(), QSize(160, 120));
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rowRect(tree, 4).center());
      },
      &shown);
  QTest::keyClick(&window(), Qt::Key_L);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown && !engine().run.busy; }, 5000));
  // Back on the second page; a click reads on to the third.
  EXPECT_EQ(engine().vars.val[1], 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return waitsForPlayer(); }, 5000));
  clickScene();
  EXPECT_TRUE(QTest::qWaitFor([&] { return engine().vars.val[1] == 2; }, 5000));
}

TEST(DialogView, ListSortsByItsHeadersAndOpensADoubleClickedRowOrEnterOnTheListOnly) {
  Dialog d("list", "一覧");
  const int box = d.addBox(-1, 0, 0);
  Control list;
  list.kind = ControlKind::List;
  list.name = "一覧表";
  list.items = {"番号", "名前"};
  list.rows = {{"2", "b"}, {"10", "a"}, {"1", "c"}};
  list.value = -1;
  list.box = box;
  int opened = -1, presses = 0;
  list.onPress = [&](Dialog& dlg, Control& c) {
    opened = c.selectedId();
    if (++presses == 2) dlg.close();
  };
  d.add(std::move(list));
  d.add(ControlKind::Edit, "", box, 1, 0).name = "メモ";
  d.finish();
  DialogView view(d, nullptr);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto* tree = view.findChild<QTreeWidget*>("一覧表");
  ASSERT_NE(tree, nullptr);
  QHeaderView* header = tree->header();
  auto clickHeader = [&](int section) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
  };
  auto column = [&](int c) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(c);
    return out;
  };
  clickHeader(0);
  EXPECT_EQ(column(0), QStringList({"1", "2", "10"}));
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  clickHeader(0);
  EXPECT_EQ(column(0), QStringList({"10", "2", "1"}));
  clickHeader(1);
  EXPECT_EQ(column(1), QStringList({"a", "b", "c"}));

  const QRect row = tree->visualItemRect(tree->topLevelItem(2));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(d.at("一覧表").value, 2);
  // Enter in a text box beside the list is the box's, not the list's.
  auto* memo = view.findChild<QLineEdit*>("メモ");
  ASSERT_NE(memo, nullptr);
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(opened, -1);
  EXPECT_TRUE(d.isOpen());
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(opened, 2);
  opened = -1;
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(opened, 2);  // "1, c", the third row given, now last by its name
  EXPECT_FALSE(d.isOpen());
  EXPECT_FALSE(view.isVisible());
}

}  // namespace
}  // namespace torvan
