// A gamepad in the shell's own widgets: while a menu or a modal dialog is open the pad
// works it through the keys a keyboard player would press.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/qt/pad_shell_keys.h"

namespace torvan {
namespace {

// The menu or modal dialog on top, once it is on the screen.
QWidget* openWidget() {
  QWidget* w = QApplication::activePopupWidget();
  if (!w) w = QApplication::activeModalWidget();
  return w && w->isVisible() ? w : nullptr;
}

// Runs `act` once a menu or modal dialog is up (showing one may run posted events before
// its loop starts); whatever is still open afterwards is closed so that nothing hangs.
void whenOpen(std::function<void()> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QPointer<QWidget> open = openWidget();
    if (!open) return;
    timer->stop();
    timer->deleteLater();
    act();
    QTimer::singleShot(0, [open] {
      if (!open || !open->isVisible()) return;
      if (auto* d = qobject_cast<QDialog*>(open.data()))
        d->done(-1);
      else
        open->close();
    });
  });
  timer->start(5);
}

void pressWhenOpen(std::initializer_list<PadButton> buttons) {
  whenOpen([list = std::vector<PadButton>(buttons)] {
    for (PadButton b : list) EXPECT_TRUE(padToShell(b));
  });
}

TEST(PadInShell, AnswersAQuestionBoxWithTheFocusedOrDefaultButton) {
  struct Case {
    std::initializer_list<PadButton> buttons;
    QMessageBox::StandardButton answer;
  };
  const Case cases[] = {
      {{PadButton::A}, QMessageBox::Yes},                                 // the default
      {{PadButton::B}, QMessageBox::No},                                  // Esc
      {{PadButton::Start}, QMessageBox::No},                              // Esc
      {{PadButton::RightShoulder, PadButton::A}, QMessageBox::No},        // focus on, then press
      {{PadButton::X, PadButton::Back, PadButton::A}, QMessageBox::Yes},  // no page to turn
  };
  for (const Case& c : cases) {
    QMessageBox box(QMessageBox::Question, "Torvan", "終了しますか？",
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    pressWhenOpen(c.buttons);
    EXPECT_EQ(box.exec(), c.answer);
  }
  EXPECT_FALSE(padToShell(PadButton::A)) << "nothing open: the button is the game's";
}

TEST(PadInShell, WalksAMenuAndTurnsTheTabsOfADialog) {
  QMenu menu;
  QAction* first = menu.addAction("first");
  QAction* second = menu.addAction("second");
  QAction* taken = nullptr;
  QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { taken = a; });
  pressWhenOpen({PadButton::Down, PadButton::Down, PadButton::A});
  menu.exec(QPoint(100, 100));
  EXPECT_EQ(taken, second);
  (void)first;

  QDialog dialog;
  auto* tabs = new QTabWidget(&dialog);
  for (const char* name : {"one", "two", "three"}) {
    auto* page = new QWidget;
    auto* button = new QPushButton(name, page);
    (void)new QVBoxLayout(page);
    page->layout()->addWidget(button);
    tabs->addTab(page, name);
  }
  (new QVBoxLayout(&dialog))->addWidget(tabs);
  int page = -1;
  whenOpen([&] {
    EXPECT_TRUE(padToShell(PadButton::Y));
    EXPECT_TRUE(padToShell(PadButton::Y));
    EXPECT_TRUE(padToShell(PadButton::X));
    page = tabs->currentIndex();
    EXPECT_TRUE(padToShell(PadButton::B));
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(page, 1);
}

}  // namespace
}  // namespace torvan
