// Arbitrary bytes as a save slot, loaded into a running game: after a first byte 'S' the
// rest is the whole slot file; otherwise the input is edits to a real slot (so that
// inputs far smaller than a slot reach every field). A slot is refused or loaded, never
// a crash, and a loaded game has a call depth, a text log and a position inside their
// bounds.
#include <cstdlib>

#include "base/file_io.h"
#include "save/slot_file.h"
#include "save/slots.h"
#include "scenario_game.h"

namespace {

// The game with a slot of its own state to edit.
struct World {
  torvan::test::ScenarioGame game{"fuzz-slot",
                                  torvan::test::scenarioBytes(">A\ntext\n\\\nmore\n\\\n")};
  torvan::Bytes base;
  World() {
    using namespace torvan;
    for (int i = 0; i < 5; ++i) game.engine->idlePass();
    base = slotBytes(*captureSlot(*game.engine));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  static World world;
  Engine& e = *world.game.engine;

  if (size == 0) return 0;
  Bytes slot;
  if (data[0] == 'S') {
    slot.assign(data + 1, data + size);
  } else {
    // Edits: a 3-byte offset into the slot, then a byte to put there.
    slot = world.base;
    for (std::size_t i = 1; i + 4 <= size; i += 4) {
      const std::size_t at =
          (std::size_t(data[i]) | std::size_t(data[i + 1]) << 8 | std::size_t(data[i + 2]) << 16) %
          slot.size();
      slot[at] = data[i + 3];
    }
  }
  if (Status s = writeFileAtomic(slotPath(e, 1), slot); !s) std::abort();
  if (LoadSlot(e, 1, true)) {
    if (e.script.depth < 0 || e.script.depth > ScriptState::kMaxDepth) std::abort();
    if (e.log.count < 0 || e.log.count > TextLog::kKeptLines) std::abort();
    if (e.script.pc < 0 || e.script.pc > std::int32_t(ScriptState::kBufferBytes)) std::abort();
    for (int i = 0; i < 3; ++i) e.idlePass();
  }
  return 0;
}
