// Game controllers: SDL's virtual pad plugged in, read by polling, its buttons acting
// on the engine as the mouse and keys do, and pulled out again.
#ifdef TORVAN_HAVE_GAMEPAD
#include <SDL.h>
#include <gtest/gtest.h>

#include "headless_support.h"
#include "platform/gamepad/gamepads.h"
#include "script/choices.h"

namespace torvan {
namespace {

class VirtualPad {
 public:
  VirtualPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { unplug(); }
  bool plugged() const { return stick_ != nullptr; }
  void set(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0);
  }
  void unplug() {
    if (!stick_) return;
    SDL_JoystickClose(stick_);
    SDL_JoystickDetachVirtual(index_);
    stick_ = nullptr;
  }

 private:
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

// Presses and releases a button, handing each poll's events to the engine.
void tap(Gamepads& pads, VirtualPad& pad, Engine& e, SDL_GameControllerButton b) {
  for (bool down : {true, false}) {
    pad.set(b, down);
    for (const PadEvent& ev : pads.poll()) e.gamepadButton(ev.button, ev.down);
  }
}

TEST(Gamepad, VirtualPadTogglesAutoWithXAndTakesAChoiceWithA) {
  test::Game g;
  g.addScripts({{"main", "*select\n{Left\n!V001=1\n{Right\n!V001=2\n}\n=\n"}});
  auto r = test::runGame(g, "until-idle\n");
  Engine& e = *r.engine;
  ASSERT_EQ(e.run.choiceState, kChoiceWindow);

  Gamepads pads;
  ASSERT_TRUE(pads.ready());
  EXPECT_TRUE(pads.poll().empty());
  VirtualPad pad;
  ASSERT_TRUE(pad.plugged());
  EXPECT_TRUE(pads.poll().empty());  // plugged in with nothing held
  EXPECT_EQ(pads.connected(), 1);

  tap(pads, pad, e, SDL_CONTROLLER_BUTTON_X);
  EXPECT_NE(e.vars.sys[sys::kAutoSpeed], 0);
  tap(pads, pad, e, SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(e.vars.sys[sys::kAutoSpeed], 0);

  // Down from no lit choice goes to the last one, Up from there to the first; A takes the
  // lit one wherever the pointer was.
  tap(pads, pad, e, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(e.script.choices.hovered, 2);
  tap(pads, pad, e, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(e.script.choices.hovered, 1);
  tap(pads, pad, e, SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(e.run.choiceState, 0);
  for (int i = 0; i < 20 && e.vars.val[1] == 0; ++i)
    r.host->sleep(e.idlePass() - r.host->tickCount());
  EXPECT_EQ(e.vars.val[1], 1);

  // The skip shoulder is held: pulled out while held, the pad lets go of it.
  pad.set(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  for (const PadEvent& ev : pads.poll()) e.gamepadButton(ev.button, ev.down);
  pad.unplug();
  const std::vector<PadEvent> last = pads.poll();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].button, PadButton::LeftShoulder);
  EXPECT_FALSE(last[0].down);
  EXPECT_EQ(pads.connected(), 0);
}

}  // namespace
}  // namespace torvan
#endif
