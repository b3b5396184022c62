/*
 * Turns one gamepad button into a synthetic key press and release for the shell widget on top, so
 * that open menus and dialogs take the pad instead of the game. padToShell looks for an active
 * popup first and then for a modal dialog, picks the key through menuKeys or dialogKeys, and hands
 * it to press. press sends the release only if the widget survived the press.
 */
#include "platform/qt/pad_shell_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace torvan {

namespace {

// A key of 0 means the button has no key here: padToShell then sends nothing but still reports the
// button as taken.
struct Keys {
  int key = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Keys menuKeys(PadButton button) {
  switch (button) {
    case PadButton::Up:
      return {Qt::Key_Up};
    case PadButton::Down:
      return {Qt::Key_Down};
    case PadButton::A:
      return {Qt::Key_Return};
    case PadButton::B:
    case PadButton::Start:
      return {Qt::Key_Escape};
    default:
      return {};
  }
}

Keys dialogKeys(PadButton button, const QWidget* focus) {
  switch (button) {
    case PadButton::Up:
      return {Qt::Key_Up};
    case PadButton::Down:
      return {Qt::Key_Down};
    case PadButton::Left:
      return {Qt::Key_Left};
    case PadButton::Right:
      return {Qt::Key_Right};
    case PadButton::LeftShoulder:
      return {Qt::Key_Backtab, Qt::ShiftModifier};
    case PadButton::RightShoulder:
      return {Qt::Key_Tab};
    case PadButton::X:
      return {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};
    case PadButton::Y:
      return {Qt::Key_Tab, Qt::ControlModifier};
    case PadButton::A:
      // Enter on a button of a dialog would press the default button, not this one.
      return {qobject_cast<const QAbstractButton*>(focus) ? Qt::Key_Space : Qt::Key_Return};
    case PadButton::B:
    case PadButton::Start:
      return {Qt::Key_Escape};
    case PadButton::Back:
      return {};
  }
  // Reached only for a value outside the cases listed above.
  return {};
}

void press(QWidget* target, Keys keys) {
  // The guard becomes null if the target is deleted while the press is handled, so the release is
  // not sent to a dead widget.
  QPointer<QWidget> guard = target;
  QKeyEvent down(QEvent::KeyPress, keys.key, keys.modifiers);
  QApplication::sendEvent(target, &down);
  // The press may have closed the widget (a menu item taken, a dialog answered).
  if (!guard) return;
  QKeyEvent up(QEvent::KeyRelease, keys.key, keys.modifiers);
  QApplication::sendEvent(guard, &up);
}

}  // namespace

bool padToShell(PadButton button) {
  // A popup outranks a modal dialog, so a menu opened over a dialog gets the keys; every button
  // counts as taken while it is open, even one with no menu key such as Left.
  if (QWidget* popup = QApplication::activePopupWidget()) {
    if (const Keys keys = menuKeys(button); keys.key != 0) press(popup, keys);
    return true;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  QWidget* focus = modal->focusWidget();
  // A dialog with no focused child takes the keys itself.
  if (!focus) focus = modal;
  if (const Keys keys = dialogKeys(button, focus); keys.key != 0) press(focus, keys);
  return true;
}

}  // namespace torvan
