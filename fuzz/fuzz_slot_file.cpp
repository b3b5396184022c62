// Arbitrary bytes as a save slot, loaded into a running game: after a first byte 'S' the
// rest is the whole slot file; otherwise the input is edits to a real slot (so that
// inputs far smaller than a slot reach every field). A slot is refused or loaded, never
// a crash, and a loaded game has a call depth, a text log and a position inside their
// bounds.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "base/file_io.h"
#include "base/log.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "save/slot_file.h"
#include "save/slots.h"

namespace {

struct World {
  std::string dir = "/tmp/torvan-fuzz-slot-" + std::to_string(getpid());
  torvan::QuietHost host;
  std::unique_ptr<torvan::Engine> engine;
  torvan::Bytes base;
  World() {
    using namespace torvan;
    std::filesystem::create_directories(dir + "/game");
    std::string story = ">A\ntext\n\\\nmore\n\\\n";
    for (char& c : story)
      if (c == '\n') c = 0;
    Bytes plain(story.begin(), story.end());
    const std::vector<ArchiveSource> entries = {{"main", plain}};
    if (!writeArchive(dir + "/game/qz_data.tvn", entries, ArchiveLayout::Script)) std::abort();
    EngineOptions o;
    o.gameDir = dir + "/game";
    o.saveDir = dir + "/save";
    o.settingsFile = dir + "/HOLVA.ini";
    o.seed = 1;
    engine = std::make_unique<Engine>(host, o);
    engine->formCreate();
    for (int i = 0; i < 5; ++i) engine->idlePass();
    base = SlotBytes(*CaptureSlot(*engine));
  }
  // The game and its saves go with the process, so campaigns leave nothing in /tmp.
  ~World() {
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  static World world;
  Engine& e = *world.engine;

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
  if (Status s = writeFileAtomic(SlotPath(e, 1), slot); !s) std::abort();
  if (LoadSlot(e, 1, true)) {
    if (e.script.depth < 0 || e.script.depth > ScriptState::kMaxDepth) std::abort();
    if (e.log.count < 0 || e.log.count > TextLog::kKeptLines) std::abort();
    if (e.script.pc < 0 || e.script.pc > std::int32_t(ScriptState::kBufferBytes)) std::abort();
    for (int i = 0; i < 3; ++i) e.idlePass();
  }
  return 0;
}
