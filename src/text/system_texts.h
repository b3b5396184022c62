// The engine's own texts a reader sees, each once: the tool strip, the menus, the message
// boxes, the notices and prompts, the dialogs' captions and what speech says of itself.
// Every one is shown through systemText (text/translation_state.h), so a translation pack
// translates it by this original; the translation tools write one entry for each.
#pragma once

#include <span>
#include <string_view>

namespace torvan {

std::span<const std::string_view> systemTexts();

}  // namespace torvan
