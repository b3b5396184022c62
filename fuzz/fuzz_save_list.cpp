// Arbitrary bytes as a slot file seen by the save/load list: the first byte picks the
// slot (1..99) and what to do with the row, the rest is the file, of any size. The list
// reads the header, converts its texts, shows the thumbnail of a whole slot, sorts by
// every column and stores a comment, and never crashes; a file shorter than a header
// is listed as damaged, and every row keeps its four columns.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "base/file_io.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "dialogs/dialog.h"
#include "save/save_list.h"
#include "save/slots.h"

namespace {

struct World {
  std::string dir = "/tmp/torvan-fuzz-savelist-" + std::to_string(getpid());
  torvan::QuietHost host;
  std::unique_ptr<torvan::Engine> engine;
  World() {
    using namespace torvan;
    std::filesystem::create_directories(dir + "/game");
    std::filesystem::create_directories(dir + "/save/save");
    std::string story = ">A\ntext\n\\\n";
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
  const int slot = data[0] % kQuickSaveSlot + 1;
  const bool storeComment = (data[0] & 0x80) != 0;
  const std::string path = SlotPath(e, slot);
  if (Status s = writeFileAtomic(path, ByteSpan(data + 1, size - 1)); !s) std::abort();

  Dialog d = BuildSaveLoadDialog(e, kSaveListSave);
  Control& list = d.at("スロット一覧");
  if (list.rows.size() != std::size_t(kQuickSaveSlot)) std::abort();
  d.selectRow(list, slot - 1);
  if (storeComment) d.press(d.at("コメント登録(最大全角15文字)"));
  for (int column = 0; column < 4; ++column) d.sortBy(list, column);
  for (const auto& row : list.rows)
    if (row.size() != 4) std::abort();
  // A file too short for its header has nothing to show or load.
  if (size - 1 < sizeof(SlotHeader::bytes) && !d.at("サムネイル").picture.empty()) std::abort();

  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return 0;
}
