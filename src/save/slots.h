// Save slots 1..99 ("save/saveNN.dat" in the save folder; 99 is the quick-save slot):
// saving the game into one, loading it back in a fixed order, and the small file
// operations of the save/load list (header, comment, delete). The layout is in
// slot_file.h, what a slot holds of the engine in slot_state.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/surface.h"
#include "save/slot_file.h"
#include "save/slot_state.h"

namespace torvan {

class Engine;

inline constexpr int kQuickSaveSlot = 99;
// Saves into slots up to this one become the "LastSaveSlot".
inline constexpr int kLastSlotRemembered = 60;
// Loading one of these slots plays the cue "SSE06".
inline constexpr int kLastSlotWithLoadCue = 20;

// The file of a slot, in the save folder.
std::string slotPath(const Engine& e, int slot);

// Writes the slot file from the current engine state: the header with the local date
// and time and the chapter title, the variable banks, the interpreter's position (at
// the choice's line while a choice is pending, so it is offered again), the page, the
// text log, the page history, the names of what is shown and played, and a 160 x 120
// thumbnail of the scene. The file is replaced whole or not at all. Then the global data
// is written, and a slot up to 60 becomes the "LastSaveSlot". quiet (the list dialog
// saves) leaves auto on and shows no notice; otherwise auto ends and "セーブしました"
// is shown. A slot that cannot be written is reported in a message box, the old file
// staying as it was. Returns whether the slot was written.
bool SaveSlot(Engine& e, int slot, bool quiet);

// Restores the game from the slot file. A missing file does nothing. The whole file is
// read and checked first: one of the wrong size, with fields that cannot be right, or
// naming a scenario the game does not have is refused with a warning and a message box,
// and the game goes on exactly as before. Otherwise every sound stops, skip and auto go
// off, the banks, the page, the log, the history and the position come back, the names
// entered since the save are kept, the music of the save starts, the scene is rebuilt
// and the story continues at the saved line. Slots 1..20 play "SSE06" (also when quiet);
// not quiet shows "ロードします". Returns whether the game was loaded.
bool LoadSlot(Engine& e, int slot, bool quiet);

// What a load does once the slot is read and checked, from an image in memory (the
// rollback's): sounds, skip and auto stop, the state, music, scene and position come
// back. cue plays "SSE06"; quiet shows no "ロードします"; cut shows the scene at once
// instead of through the load's transition.
void putSlotBack(Engine& e, const SlotImage& image, bool cue, bool quiet, bool cut);

// Slot 99 with the comment "Quick Save" (key Q, "クイックセーブ").
bool QuickSave(Engine& e);
// Loads slot 99, as "はい" to "クイックロードしますか？" does.
bool quickLoad(Engine& e);

// The first 128 bytes of an existing slot file; nothing when the file is missing or
// shorter than that.
std::optional<SlotHeader> ReadSlotHeader(const Engine& e, int slot);

// Stores a comment (Shift-JIS) in an existing slot file: cut to 30 bytes (never in the
// middle of a two-byte character), NUL-padded to its field. The rest of the file is
// kept; it is replaced whole or not at all. Returns the text as stored; a missing slot,
// or a file that is not a save slot, is an error and is left alone.
Result<std::string> WriteSlotComment(Engine& e, int slot, std::string_view text);

// Deletes the slot file; a slot that is already empty counts as deleted.
Status DeleteSlot(Engine& e, int slot);

// The picture saved as the thumbnail: the scene scaled to 160 x 120, each pixel the
// average of the 5 x 5 pixels it covers.
void makeThumbnail(const Surface& scene, std::span<std::uint8_t> out);
// The thumbnail bytes of a slot as a picture.
Surface thumbnailSurface(const SlotImage& image);

}  // namespace torvan
