// Game controllers: SDL's virtual pad plugged in, read by polling, its buttons acting
// on the engine as the mouse and keys do, and pulled out again.
#include <gtest/gtest.h>

#include "headless_support.h"
#include "script/choices.h"
#ifdef TORVAN_HAVE_GAMEPAD
#include <SDL.h>

#include "platform/gamepad/gamepads.h"
#include "platform/gamepad/pad_devices.h"
#endif

namespace torvan {
namespace {

// Over the backlog and the page history the pad goes as their keys and a right click do;
// B must close them rather than open the right-click menu underneath.
TEST(Gamepad, WalksTheBacklogAndThePageHistory) {
  test::Game g;
  g.addScripts({{"main", "!S028=1\np0\n\\\np1\n\\\np2\n\\\n=\n"}});
  auto r = test::runGame(g, "until-idle\nclick 300 300\nuntil-idle\nclick 300 300\nuntil-idle\n");
  Engine& e = *r.engine;
  auto press = [&](PadButton b) {
    e.gamepadButton(b, true);
    e.gamepadButton(b, false);
  };
  press(PadButton::Y);
  EXPECT_TRUE(e.run.backlogOpen);
  press(PadButton::Y);
  EXPECT_FALSE(e.run.backlogOpen);
  press(PadButton::Y);
  press(PadButton::B);
  EXPECT_FALSE(e.run.backlogOpen);

  press(PadButton::Left);
  EXPECT_EQ(e.run.gameMode, kPageHistory);
  EXPECT_EQ(e.rewind.depth, 2);
  press(PadButton::Left);
  EXPECT_EQ(e.rewind.depth, 3);
  press(PadButton::Right);
  EXPECT_EQ(e.rewind.depth, 2);
  press(PadButton::B);
  EXPECT_EQ(e.run.gameMode, kStory);
  EXPECT_FALSE(e.run.popupOpen);
}

#ifdef TORVAN_HAVE_GAMEPAD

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
  EXPECT_NE(e.run.skipState, 0);
  pad.unplug();
  const std::vector<PadEvent> last = pads.poll();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].button, PadButton::LeftShoulder);
  EXPECT_FALSE(last[0].down);
  e.gamepadButton(last[0].button, last[0].down);
  EXPECT_EQ(e.run.skipState, 0);
  EXPECT_EQ(pads.connected(), 0);
}

// SDL is loaded only for a device list that may hold a pad. The bitmaps are the kernel's:
// hexadecimal 64-bit words, the most significant first, so BTN_JOYSTICK (0x120) is bit 32
// of the fifth word from the right.
TEST(Gamepad, OnlyADeviceWithPadButtonsOrAJoystickHandlerIsAPad) {
  const std::string keyboard =
      "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
      "N: Name=\"AT Translated Set 2 keyboard\"\n"
      "H: Handlers=sysrq kbd event0 leds \n"
      "B: EV=120013\n"
      "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n\n";
  const std::string touchpad =  // BTN_LEFT 0x110 and the BTN_TOOL_* codes from 0x145 on
      "N: Name=\"SynPS/2 Synaptics TouchPad\"\n"
      "H: Handlers=mouse0 event1 \n"
      "B: KEY=e520 10000 0 0 0 0\n\n";
  const struct {
    std::string list;
    bool pad;
  } cases[] = {
      {"", false},
      {keyboard + touchpad, false},
      {keyboard + "N: Name=\"Microsoft X-Box 360 pad\"\nH: Handlers=event19 \n"
                  "B: KEY=7cdb000000000000 0 0 0 0\n",
       true},
      {"N: Name=\"Flight stick\"\nB: KEY=1 0 0 0 0\nB: KEY=100000000 0 0 0 0\n", true},
      {"N: Name=\"Old pad\"\nH: Handlers=event7 js0\n", true},
      {"N: Name=\"Dance mat\"\nB: KEY=f 0 0 0 0 0 0 0 0 0 0 0\n", true},  // BTN_TRIGGER_HAPPY1..4
      {"H: Handlers=jsx event3\nB: KEY=80000000 0 0 0 0 0\n", false},     // neither
      {"B: KEY=zz\nB: KEY=\nB: KEY=1ffffffffffffffff0 0 0 0 0\nB: KEY=-1 0 0 0 0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(deviceListHasAPad(c.list), c.pad) << c.list;
}
#endif

}  // namespace
}  // namespace torvan
