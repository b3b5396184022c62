// A gamepad inside the shell's own widgets. While a menu or a modal dialog of the shell
// is open the engine beneath is busy and ignores the pad, so the pad works the widget
// on top instead, through the keys a keyboard player would press there.
#pragma once

#include "base/input.h"

namespace torvan {

// Sends the keys for one pad button pressed while a menu or a modal dialog is open, and
// says whether one was (the button is then the widget's, not the game's).
//  menu:   d-pad Up/Down move, A takes the item, B and Start close it.
//  dialog: the d-pad moves within the focused control (arrows), the shoulders move the
//          focus (Shift+Tab, Tab), X and Y turn the pages of a tabbed dialog
//          (Ctrl+Shift+Tab, Ctrl+Tab), A presses the focused button or the dialog's
//          default (Space or Enter), B and Start cancel (Esc).
bool padToShell(PadButton button);

}  // namespace torvan
