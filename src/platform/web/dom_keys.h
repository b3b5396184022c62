// Keyboard events as the browser names them (KeyboardEvent.key and .code), turned into
// the engine's keys and the characters its key-press handler takes, by the same rules
// the desktop shell applies to its keys.
#pragma once

#include <optional>
#include <string_view>

#include "base/input.h"

namespace torvan {

// The engine's key for a browser key, or nothing for keys it does not know. Letters
// come from what the layout typed (`key`), or from the key's place (`code`, "KeyA")
// when the layout types no Latin letter there.
std::optional<KeyCode> domGameKey(std::string_view key, std::string_view code);

// The character a key press hands to the engine (Enter '\r', Backspace '\b', Esc 0x1B,
// Tab '\t', Space ' ', a letter as typed), or 0; nothing with Ctrl or Alt held.
char domGameCharacter(std::string_view key, std::string_view code, bool ctrl, bool alt);

// Whether a held key acts again on each auto-repeat (the choice and rollback keys).
bool domActsOnRepeat(std::string_view key);

// F11 and Alt+Enter switch full-screen display from the page itself.
bool domIsFullScreenToggle(std::string_view key, bool alt);

}  // namespace torvan
