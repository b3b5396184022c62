// The save/load list: one modal dialog over the 99 slots (date, detail, user comment),
// whose main button saves or loads by the mode it was opened in, and which also sets a
// slot's comment and deletes slots. The thumbnail of the selected slot is shown beside
// the list, so a player finds the save by its scene.
//
// Rows are rebuilt in slot order each time the dialog opens; the row selected last and
// the last sort (column and direction) are kept for the whole run.
#pragma once

#include <string>

#include "base/bytes.h"

namespace torvan {

class Dialog;
class Engine;

enum SaveListMode : int { kSaveListLoad = 0, kSaveListSave = 1 };

// What an empty slot's date column says; a slot file too short to hold a header says
// "破損" and cannot be loaded.
inline constexpr const char* kEmptySlotText = " 未登録";
inline constexpr const char* kDamagedSlotText = "破損";

// The texts of a list row (UTF-8) from the first 128 bytes of a slot file: the date
// (bytes 0..18), the detail (20..94) and the comment (96..127), each up to its NUL.
struct SlotListRow {
  std::string date, detail, comment;
};
SlotListRow slotListRowFromHeader(ByteSpan header);

// Builds the dialog for a mode (0 load, anything else save) over the current slot files.
Dialog buildSaveLoadDialog(Engine& e, int mode);
// Shows it modally and returns when it closes.
void OpenSaveLoadDialog(Engine& e, int mode);

}  // namespace torvan
