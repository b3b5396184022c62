// A game controller plays as the mouse and keys do: each button stands for the input a
// player would otherwise give, so everything that input does, and every rule about when
// it is taken, holds for the pad too.
//
//   A       a left click at the pointer, or on the lit choice
//   B       the right-click action (RC_MODE); closes the backlog and the page history
//   X       auto on and off (Space)
//   Y       the backlog (Backspace)
//   LB held skips (Ctrl held)
//   RB      the last voice again (V)
//   Up/Down the choice keys; Left the page history, Left/Right older/newer in it
//   Start   the right-click menu, whatever RC_MODE says
//   Back    hides the message window (W)
#include "core/engine.h"
#include "script/choices.h"

namespace torvan {

void Engine::gamepadButton(PadButton button, bool down) {
  if (!down) {
    // Only the skip button acts while held; its release ends the skip as Ctrl's does.
    // "CS_SWAP" exchanges the keys, so the key that skips is the one it swaps to Ctrl.
    if (button == PadButton::LeftShoulder) keyUp(KeyCode{settings.csSwap ? Key::Shift : Key::Ctrl});
    return;
  }
  switch (button) {
    case PadButton::A: {
      const ChoiceList& list = script.choices;
      if (run.choiceState == kChoiceWindow && list.hovered > 0) {
        if (std::optional<Point> p = choicePoint(*this, list.hovered)) cursor_ = *p;
      }
      keyPress('\r');
      break;
    }
    case PadButton::B:
      // Tab takes no keys over the backlog or the page history, but a right click closes
      // them, and B is the pad's right click.
      if (run.backlogOpen || run.gameMode == kPageHistory)
        mouseDown(cursor_, MouseButton::Right);
      else
        keyDown(KeyCode{Key::Tab});
      break;
    case PadButton::X:
      keyPress(' ');
      break;
    case PadButton::Y:
      keyPress('\b');
      break;
    case PadButton::LeftShoulder:
      keyDown(KeyCode{settings.csSwap ? Key::Shift : Key::Ctrl});
      break;
    case PadButton::RightShoulder:
      keyPress('V');
      break;
    case PadButton::Up:
      keyDown(KeyCode{Key::Up});
      break;
    case PadButton::Down:
      keyDown(KeyCode{Key::Down});
      break;
    case PadButton::Left:
      keyDown(KeyCode{Key::Left});
      break;
    case PadButton::Right:
      keyDown(KeyCode{Key::Right});
      break;
    case PadButton::Start:
      // Taken when Tab would be, and closing the menu as a second press of Tab does.
      if (run.promptCode || run.backlogOpen || run.cutAllowed || run.busy) break;
      if (run.gameMode != kStory) break;
      if (run.popupOpen)
        run.popupOpen = false;
      else
        openRightClickMenu();
      break;
    case PadButton::Back:
      keyPress('W');
      break;
  }
}

}  // namespace torvan
