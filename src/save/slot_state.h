// What a save slot holds of the engine: the state taken into a slot image and put back
// from one, both by walking one list of slot and engine fields (slot_state.cpp).
#pragma once

#include <memory>

#include "save/slot_file.h"

namespace torvan {

class Engine;

// The slot image of the current engine state (the header's description and the
// thumbnail included unless not asked for; the comment left empty). Used by SaveSlot,
// the rollback, the tool and tests.
std::unique_ptr<SlotImage> captureSlot(const Engine& e, bool thumbnail = true);

// Puts a checked slot image back into the engine: the banks, the page, the log, the
// history, the names and the words of the resume record, with auto and skip off, no
// choice or wait of the game left, and the player names entered since the save. Held
// back for the loader to apply after it has reloaded the scenario: the
// interpreter-enabled and next-line flags and the resume position.
void restoreSlotState(Engine& e, const SlotImage& image);

}  // namespace torvan
