// "回想スロット": the dialog that names a record slot of the recollection screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvan {

class Dialog;
class Engine;

// A slot name holds at most this many bytes of Shift-JIS (18 full-width characters).
inline constexpr std::size_t kSlotNameBytes = 36;

// The name the OK button keeps: the text cut to kSlotNameBytes at a character boundary.
// nullopt for text with no Shift-JIS form.
std::optional<std::string> slotNameFromText(std::string_view utf8);

// The dialog over `name` (Shift-JIS); `result` receives the name OK keeps.
Dialog buildSlotNameDialog(std::string_view name, std::optional<std::string>& result);

// Shows the dialog modally. Returns the new name (Shift-JIS) on OK, nothing on Cancel or
// Esc.
std::optional<std::string> askSlotName(Engine& e, std::string_view name);

}  // namespace torvan
