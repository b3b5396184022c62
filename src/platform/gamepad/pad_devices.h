// Whether a game controller may be plugged in, told from the kernel's list of input
// devices without loading SDL: SDL and the libraries it pulls in (PulseAudio's and
// Wayland's clients, udev, the sound file codecs) hold about 3 MB once loaded, which a
// player without a pad should not pay.
#pragma once

#include <string_view>

namespace torvan {

// True when the text of /proc/bus/input/devices lists a device a pad could be: one
// with a button of the joystick or gamepad ranges (codes 0x120 to 0x13f) or an extra
// pad button (BTN_TRIGGER_HAPPY, 0x2c0 to 0x2e7), or one handled by the joystick driver
// ("js0" among its handlers).
bool deviceListHasAPad(std::string_view devices);

// Reads the kernel's list. Also true when it cannot be read (nothing then rules a pad
// out) and when SDL is already loaded in this process (looking then costs nothing).
bool padMayBePlugged();

}  // namespace torvan
