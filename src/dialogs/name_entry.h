// The name entry "名前の変更" that the "setname" command shows: the hero's name (and the
// second name) as string variables 0 and 1 and the settings "PlayerName" and
// "PlayerName2". It stays on top and closes only through a name it accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvan {

class Dialog;
class Engine;

// A name the dialog accepts, as Shift-JIS: 1 to 8 bytes of full-width characters only
// (so at most four). nullopt for anything else, and for text with no Shift-JIS form.
std::optional<std::string> acceptedName(std::string_view utf8);

Dialog buildNameEntry(Engine& e);

// The "setname" command: the busy flag up, skip and auto stopped when "BreakonSelect"
// asks for it, the dialog, then S006 := 0 when both names are the default and 1
// otherwise (it selects the voice variants).
void AskPlayerName(Engine& e);

}  // namespace torvan
